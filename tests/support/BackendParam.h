#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

/// The database a parameterised test body runs against: a fresh SQLite file of its own, or the private test
/// MariaDB (a test whose name holds "MariaDb" needs the server; ctest labels it "mariadb").
enum class Db { Sqlite, MariaDb };

inline void PrintTo(Db d, std::ostream* os) {
    *os << (d == Db::Sqlite ? "Sqlite" : "MariaDb");
}

/// Names each instance after its database ("…/Sqlite", "…/MariaDb").
inline std::string dbParamName(const ::testing::TestParamInfo<Db>& info) {
    return info.param == Db::Sqlite ? "Sqlite" : "MariaDb";
}

/// Runs every test of `Suite` (a TEST_P suite over Db) against both databases.
#define INSTANTIATE_DB_BACKENDS(Suite)                                                                                 \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(Db::Sqlite, Db::MariaDb), dbParamName)
