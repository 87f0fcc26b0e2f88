# add_unit_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SERIAL] [WIDGETS] [MARIADB] [LABELS label...])
# Builds one GoogleTest executable with the shared test main and registers its tests with ctest.
#
# Labels select groups (ctest -L mariadb, ctest -LE widgets):
#   mariadb  the test needs the private test MariaDB: every such test has "MariaDb" in its name (its suite or
#            its parameter, see tests/support/BackendParam.h), which is how it is told apart here, or
#            belongs to an executable marked MARIADB (all of whose tests need the server);
#   widgets  the executable builds windows (offscreen); WIDGETS also gives each of its tests a deadline of
#            30 seconds, so a window that never comes fails at once instead of stalling the run;
#   unit     everything else: no server, no window;
#   LABELS   further labels for the whole executable (e.g. ftp).
# SERIAL: its tests run alone, never beside another test (they stop and start the shared test servers).
include(GoogleTest)
function(add_unit_test)
    cmake_parse_arguments(T "SERIAL;WIDGETS;MARIADB" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE project_options test_support ${T_LIBS} GTest::gtest GTest::gmock)
    set(serial FALSE)
    if(T_SERIAL)
        set(serial TRUE)
    endif()
    set(local_labels unit ${T_LABELS})
    set(extra_args)
    if(T_WIDGETS)
        set(local_labels widgets ${T_LABELS})
        set(extra_args --test-deadline=30)
    endif()
    if(T_MARIADB)
        gtest_discover_tests(${T_NAME} EXTRA_ARGS ${extra_args} DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS "mariadb;${T_LABELS}")
        return()
    endif()
    gtest_discover_tests(${T_NAME} TEST_FILTER "-*MariaDb*" TEST_LIST ${T_NAME}_LOCAL EXTRA_ARGS ${extra_args}
        DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS "${local_labels}")
    gtest_discover_tests(${T_NAME} TEST_FILTER "*MariaDb*" TEST_LIST ${T_NAME}_MARIADB EXTRA_ARGS ${extra_args}
        DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS "mariadb;${T_LABELS}")
endfunction()
