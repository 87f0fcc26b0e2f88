# One INTERFACE target carries the compile settings every library and test uses.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wpedantic -Wold-style-cast
    -Wnon-virtual-dtor -Wshadow)
# Qt's string conversions that hide faults: no QString to char* behind the code's back (QT_NO_CAST_TO_ASCII), no
# QByteArray to char* (QT_NO_CAST_FROM_BYTEARRAY), a QString from 8-bit text only from a literal, never from a
# char* or QByteArray of unknown encoding (QT_RESTRICTED_CAST_FROM_ASCII), and no QUrl from a QString by accident
# (QT_NO_URL_CAST_FROM_STRING).
target_compile_definitions(project_options INTERFACE QT_DISABLE_DEPRECATED_BEFORE=0x060000 QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY QT_RESTRICTED_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
# The test command builds with EM_TAVELIN_WERROR, so a warning fails it as an error would.
option(EM_TAVELIN_WERROR "Treat compiler warnings as errors" OFF)
if(EM_TAVELIN_WERROR)
    target_compile_options(project_options INTERFACE -Werror)
endif()
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The memory check build: AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, every
# report fatal. The test command builds it in a folder of its own and runs the whole suite in it.
option(EM_TAVELIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(EM_TAVELIN_SANITIZE)
    set(_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    # GCC 12 reports uninitialised reads inside std::variant and Qt's containers that exist only in the code
    # the sanitizers add; the ordinary build keeps the warning.
    target_compile_options(project_options INTERFACE ${_sanitizers} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    target_link_options(project_options INTERFACE ${_sanitizers})
endif()
