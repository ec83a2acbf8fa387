# quendrix_library(NAME FOLDER sources...): a static library for one folder of src/. Its headers are reached as
# "FOLDER/Header.h" only by what links it: its include root holds a link to its own folder and nothing else, so an
# include that runs across the layers fails to build.
function(quendrix_library name folder)
    add_library(${name} STATIC ${ARGN})
    set(root "${PROJECT_BINARY_DIR}/include/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
    target_include_directories(${name} PUBLIC "${root}")
    target_compile_definitions(${name} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
