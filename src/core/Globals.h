#pragma once

#include "db/SessionVariables.h"

#include <QString>
#include <cstdint>

// The session's process-wide state: filled by start-up and by the frequently used settings, read by
// every later part of the program. The database class's own share (gUsuarioSistema, gClaveSistema,
// gConfidencialidad) lives in db/SessionVariables.h, included here, so core code includes this header
// alone.

/// The value of "@ParametroAdicional" of the command line (mode flags, catalogue number).
extern QString gParametroAdicional;
/// The value of "@Menu" of the command line; kept for the suite, nothing in this program reads it.
extern QString gMenu;
/// The command time-out of the ERP connection, in seconds; 45 until the statistics database says
/// otherwise.
extern int16_t gTimeOut;
/// The cash box of this workstation (the value of "@Caja" of the command line); "1" until start-up
/// fills it.
extern QString gCaja;
/// The logged-in user's business unit in the ERP's width-4 form ("   1" when the user has none).
extern QString gUNegocio;
/// The operation date of the configuration ("FECHAOPERHASTA") stands for the server's date when the
/// server gives none.
extern bool gUtilizarFechaDia;

/// The settings the suite reads at every start (see CfgMasUsadas). Only gUNegocio, gConfidencialidad
/// and gUtilizarFechaDia are read elsewhere in this program; the rest are kept because the suite
/// loads them.
struct FrequentSettings {
    bool showStockInLookups = false;
    QString customersTitle;
    QString suppliersTitle;
    bool likeLookupNeedsPassword = false;
    bool useLikeLookups = false;
    QString decimals; ///< number of decimals, as stored
    bool multipleCurrencies = false;
    bool proformaInvoices = false; ///< replaced by the user's own "verproforma" flag when set
    bool costCentres = false;
    bool stockInKilograms = false;
    QString taskDocumentsPath; ///< the program folder followed by "KXDOCTareas.klb"
    QString userPriceClasses;  ///< the user's "CLASEPUSA" list without commas
    QString cubicMetreUnit;
    QString barrelUnit;
    QString kilogramUnit;
    int16_t period = 0;
    bool companyNamePerUnit = false;
    bool validateBarcode = false;
    int32_t backgroundColour = 16777215; ///< red in the low byte; white until the settings are read
    int32_t textColour = 0;
    bool workOrders = true;
    bool salesChangePrice = false;
    bool purchasesChangePrice = false;
    bool timberTrade = false;
    QString timberStrips;
    QString timberSquareFeet;
    QString timberLinearMetres;
    QString timberSquareMetres;
    QString timberSheets;
    QString timberLinearToSquareFeet;
    QString timberSquareMetresToSquareFeet;
    QString timberLinearToSquareMetres;
    QString distributionCentreAccount;
    double maxDiscount = 0;
    double maxProformaDiscount = 0;
    bool passwordForNegativeStock = false;
    bool passwordForMarkUpBase = false;
    bool passwordForCreditLimit = false;
    bool blockingActive = false;
    bool automaticLotOnEntry = false;
    bool automaticLotOnProductionEntry = false;
    int16_t companyIvaCondition = 0; ///< the company's IVA condition code (1 when none is known)
    QString companyIvaConditionText;
    QString defaultTop; ///< default row limit of the lookups, as text ("1000" when not set)
};

/// The process's own command line as one text: its arguments joined by one blank (set by the executable;
/// start-up reads it when it is given no line of its own).
extern QString gProcessCommandLine;
/// The per-machine, per-user section of "RK512tw.INI": MACHINE|USER upper-cased, at most 50 characters.
extern QString gSeccionIni;
/// The INI value "FlatToolbars" of that section; kept for the suite, nothing in this program reads it.
extern double gFlatToolbars;
/// The program's help file (kept for the suite; no help viewer exists here).
extern QString gHelpFilePath;
/// The logged-in user is an administrator of the suite; copied into gDB().gEsAdmin. Set only by a
/// successful user check.
extern bool gUserIsAdministrator;

/// The frequently used settings of this run.
extern FrequentSettings gSettings;
