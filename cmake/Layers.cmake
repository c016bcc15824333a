# The platform's layers as libraries. A layer's headers are included as "FOLDER/name.h"
# through an include root of its own in the build tree that holds that folder and nothing
# else, so a target reaches a layer's headers only by linking the layer: an include of a
# layer it does not build on does not compile.
#
#   quillex_layer(TARGET FOLDER)   a static library for platform/FOLDER, its root public,
#                                  with the program-facing headers (platform/include)
#   quillex_include_root(TARGET SCOPE PATH)
#                                  the root of platform/PATH (a folder or a single header)
#                                  on TARGET's include path
#
# Programs link `win16`: the program-facing headers, and the layers for the link alone,
# without their include roots. The launcher and the tests link `platform`: every layer.

function(quillex_include_root target scope path)
    string(REPLACE "/" "_" root_name ${path})
    set(root ${PROJECT_BINARY_DIR}/include-roots/${root_name})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/${path} ${root}/${path} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()

function(quillex_layer target folder)
    add_library(${target} STATIC)
    quillex_include_root(${target} PUBLIC ${folder})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/platform/include)
endfunction()
