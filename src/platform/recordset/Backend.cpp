#include "Backend.h"

DbFailure::DbFailure(std::vector<AdoError> e)
    : std::runtime_error(e.empty() ? std::string("database failure") : e.front().description.toStdString()),
      errors(std::move(e)) {}

DbFailure::DbFailure(AdoError e) : std::runtime_error(e.description.toStdString()), errors{std::move(e)} {}
