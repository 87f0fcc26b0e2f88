#pragma once

#include "publisher/UploadOutcome.h"

#include <QString>
#include <vector>

/// The lasting changes in words, for the operator and the log: "catalogos (MyISAM): se borraron 291 filas
/// anteriores y llegaron 57 filas nuevas", tables separated by "; ". A statement whose answer was lost with the link
/// is told as what it may have done: "llegaron 99 filas nuevas, y quizas 1 mas", "quizas se borraron sus filas
/// anteriores".
QString lastingChangesText(const std::vector<LastingWebChange>& changes);

/// What a stopped upload left of the tables that roll back, as far as the run knows, each table in one state: its new
/// rows arrived, its previous rows were deleted and no new ones came, it kept what it held, or (the link lost at its
/// COMMIT) either. Ends with what is said of the tables the run had not changed. Empty when the run committed
/// nothing and lost no commit.
QString stoppedUploadText(const UploadReport& report);

/// What a web published in part holds, one sentence or two ending with their periods: the tables that cannot roll
/// back, as they stand, then ("Ademas, ...") what the run committed of the others.
QString partlyPublishedText(const UploadReport& report);

/// The text that ends a publication whose upload did not finish: what of the web it changed, then why it stopped (the
/// failed step's reason, or the step a cancel ended). Empty for Finished.
QString uploadEndText(UploadOutcome outcome, const UploadReport& report);
