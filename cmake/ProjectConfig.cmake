# One INTERFACE target carries the compile settings every library and test uses.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(project_options INTERFACE QT_DISABLE_DEPRECATED_BEFORE=0x060000)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
