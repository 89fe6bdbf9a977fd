# The size build (-DSELVATRIX_SIZE=ON): every target at -Os with one section
# per function and datum, so the show's link can drop what it never reaches.
# The show's own libraries lose exceptions, RTTI and unwind tables; the tool
# and the tests keep them and link those very libraries, so the bytes they
# check are the bytes the packed show makes. tools/packer turns the show into
# selvatrix-packed. What each flag saves: README.md, "The packed show".
#
# Included from the top-level CMakeLists.txt after its flags are set.

set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_compile_options(-ffunction-sections -fdata-sections)
# Position-dependent code: no relocations for the pointers in the format
# tables, shorter addressing. The show's own code then loads at a fixed
# address (no ASLR for it; the shared libraries keep theirs).
add_compile_options(-fno-pie)
add_link_options(-no-pie)
# The mixer's AVX2 loops and the processor check they need: the plain loops
# give the same floats and integers (the tests hold the two together).
add_compile_definitions(SELVATRIX_PLAIN_MIX)

# gold folds identical functions; Debian's binutils always has it.
set(SELVATRIX_SIZE_LINK_OPTIONS
  -fuse-ld=gold -Wl,--gc-sections -Wl,--icf=all -Wl,--as-needed -s
  -Wl,-z,norelro -Wl,--build-id=none -Wl,--hash-style=gnu
  # The link map: what selvatrix-size-report reads.
  -Wl,-Map=${CMAKE_BINARY_DIR}/selvatrix.map)

# Loops that start-up waits for, kept at -O2 where -Os would stop their
# vectorising: the texture filters and blur (worker threads) and the credits
# pages' image passes (main thread). On two cores they take start-up from
# about 280 to 240 ms for 2.3 KB of the packed show; texgen/generators_noise.cpp
# would take it to 215 ms for 3.1 KB more (README.md, "The packed show").
set(SELVATRIX_SIZE_SPEED_SOURCES texgen/filters.cpp texgen/blur.cpp overlay/image_ops.cpp
  CACHE STRING "Sources the size build keeps at -O2 (paths from the source root)")

# Called once every target exists: the show's libraries and the show itself.
function(selvatrix_size_show_targets)
  foreach(source ${SELVATRIX_SIZE_SPEED_SOURCES})
    get_filename_component(folder ${PROJECT_SOURCE_DIR}/${source} DIRECTORY)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${source} DIRECTORY ${folder} APPEND PROPERTY COMPILE_OPTIONS -O2)
  endforeach()
  foreach(target platform texgen synth music content scene overlay app app_show selvatrix)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
  endforeach()
  target_link_options(selvatrix PRIVATE ${SELVATRIX_SIZE_LINK_OPTIONS})
endfunction()
