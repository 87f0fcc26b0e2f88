# add_unit_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SERIAL])
# Builds one GoogleTest executable with the shared test main and registers its tests with ctest.
# SERIAL: its tests run alone, never beside another test (they stop and start the shared test servers).
include(GoogleTest)
function(add_unit_test)
    cmake_parse_arguments(T "SERIAL" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE project_options test_support ${T_LIBS} GTest::gtest GTest::gmock)
    set(serial FALSE)
    if(T_SERIAL)
        set(serial TRUE)
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()
