# Warnings as errors on our own code. Third-party headers (Qt, GoogleTest) come in as system includes
# through their imported targets, so they do not trip these.
function(vexa_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Werror
        -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
        -Wcast-align -Wnull-dereference -Wimplicit-fallthrough)
endfunction()

# A library or program of ours: warnings, and the repository root as the include root
# ("platform/registry/registry.h").
function(vexa_target target)
    vexa_target_warnings(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
