# quillex_test(NAME SOURCES... [LIBS ...]): one GoogleTest executable, registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

function(quillex_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QUILLEX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
