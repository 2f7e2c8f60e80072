# Sourced by the build scripts. ccache keys on paths relative to the checkout,
# so a fresh clone in another folder reuses what an earlier clone compiled;
# the sloppiness lets it cache the precompiled headers and the sources that
# use them.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
