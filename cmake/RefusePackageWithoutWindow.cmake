# Read by cpack as it starts on a build made without the window: the package
# promises the window, so such a build is refused rather than packed short.
message(FATAL_ERROR "This build has no window (TWINLACE_BUILD_GUI=OFF); the package needs it. "
                    "Build the package preset: cmake --preset package && cmake --build --preset package, "
                    "then cpack -G DEB in build/package.")
