# add_unit_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SERIAL] [WIDGETS] [MARIADB] [LABELS label...])
# Builds one GoogleTest executable with the shared test main and registers its tests with ctest.
#
# Labels select groups (ctest -L mariadb, ctest -LE widgets):
#   mariadb  the test needs the private test MariaDB: every such test has "MariaDb" in its name (its suite or
#            its parameter, see tests/support/BackendParam.h), which is how it is told apart here, or
#            belongs to an executable marked MARIADB (all of whose tests need the server);
#   widgets  the executable builds windows (offscreen): every test of it carries the label, those with mariadb
#            too; WIDGETS also gives each of its tests a deadline of 30 seconds, so a window that never comes
#            fails at once instead of stalling the run;
#   unit     no MariaDB, no FTP server, no window: the tests without mariadb of an executable that is not WIDGETS
#            and has no ftp among its LABELS (such a test may still start an HTTP stand-in of its own on 127.0.0.1);
#   LABELS   further labels for the whole executable, beside those above (ftp: its tests use an FTP server, so
#            none of them is unit; a test without mariadb or widgets then carries ftp alone).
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
    set(local_labels)
    set(mariadb_labels mariadb)
    set(extra_args)
    if(T_WIDGETS)
        list(APPEND local_labels widgets)
        list(APPEND mariadb_labels widgets)
        set(extra_args --test-deadline=30)
    elseif(NOT "ftp" IN_LIST T_LABELS)
        list(APPEND local_labels unit)
    endif()
    list(APPEND local_labels ${T_LABELS})
    list(APPEND mariadb_labels ${T_LABELS})
    list(GET local_labels 0 local_label)
    if(T_MARIADB)
        gtest_discover_tests(${T_NAME} TEST_LIST ${T_NAME}_MARIADB EXTRA_ARGS ${extra_args} DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS mariadb)
    else()
        gtest_discover_tests(${T_NAME} TEST_FILTER "-*MariaDb*" TEST_LIST ${T_NAME}_LOCAL EXTRA_ARGS ${extra_args}
            DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS ${local_label})
        gtest_discover_tests(${T_NAME} TEST_FILTER "*MariaDb*" TEST_LIST ${T_NAME}_MARIADB EXTRA_ARGS ${extra_args}
            DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} LABELS mariadb)
    endif()
    list(LENGTH local_labels local_count)
    list(LENGTH mariadb_labels mariadb_count)
    if(local_count LESS 2 AND mariadb_count LESS 2)
        return()
    endif()
    # gtest_discover_tests writes its properties out word by word, so a list of labels given there would keep only
    # its first. The whole lists are set by a file ctest reads after the discovered tests, where the lists of their
    # names (TEST_LIST) exist; an executable not built yet has none.
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
    file(WRITE "${labels_file}"
        "if(NOT \"\${${T_NAME}_LOCAL}\" STREQUAL \"\")\n"
        "    set_tests_properties(\${${T_NAME}_LOCAL} PROPERTIES LABELS \"${local_labels}\")\n"
        "endif()\n"
        "if(NOT \"\${${T_NAME}_MARIADB}\" STREQUAL \"\")\n"
        "    set_tests_properties(\${${T_NAME}_MARIADB} PROPERTIES LABELS \"${mariadb_labels}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
