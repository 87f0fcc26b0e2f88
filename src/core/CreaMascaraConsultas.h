#pragma once

#include "core/LookupDefinitionFile.h"

#include <vector>

/// Writes the eleven default lookup definitions (articles, clients, suppliers, contacts, salespeople,
/// technicians, maintenance, accounts, tasks, business units, stores) to the file the lookup object names,
/// each after the last whole record already there; a missing file is created. Start-up calls it only when
/// the file does not exist, so a new file is 13222 bytes. Raises run-time error 75 when the file cannot be
/// opened or written; records written before stay.
void CreaMascaraConsultas();

/// The default definitions, in the order they are written.
const std::vector<LookupDefinition>& defaultLookupDefinitions();
