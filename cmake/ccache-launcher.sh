#!/bin/sh
# The compiler launcher when ccache is there: ccache caches what is compiled with a
# precompiled header only when told that the header's macros and build time may be
# taken from the precompiled file itself. A script rather than a command list, so that
# builds JUCE makes of its own tools (which pass the launcher on as one argument) work.
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_SLOPPINESS
exec ccache "$@"
