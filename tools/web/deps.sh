#!/bin/bash
# Builds SDL2, SDL2_image, SDL2_ttf (with freetype) and SDL2_mixer for the browser from Debian's
# own source packages, once, into a per-user cache outside the repository:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/grimbeak-web/prefix-KEY
# KEY is made from the build options below, so a build configured differently goes into a folder
# of its own and never over one that other trees use. A library is rebuilt only when its stamp
# file is missing. Prints the prefix on its last line. Needs emscripten (installed by web.sh).
#
# The libraries carry only what the game uses, to keep the download small: freetype reads
# TrueType and OpenType (CFF) fonts only, SDL_image SVG and PNG only, SDL_mixer WAVE only; SDL
# keeps its own small iconv (the C library's brings 130 KB of East Asian tables) and leaves out the
# parts listed at SDL2_OPTS. Speed where it
# counts: SDL, SDL_image (the art's rasterizer) and SDL_mixer at -O2; the font code, which renders
# each text once into a texture, for size.
set -euo pipefail
CACHE="${GRIMBEAK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/grimbeak-web}"
SRC="$CACHE/src"
JOBS="${JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}"
export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$CACHE/emcache"

FAST=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")
SMALL=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-Os -DNDEBUG")
# SDL without what the game never asks of it: YUV pictures, run-length-encoded and palette-based
# blits (its surfaces are all 32-bit, from the SVG rasterizer, the font code and its own canvases),
# the RGB565 tables, the offscreen and disk-writer drivers and the USB game-pad layer (the browser
# reports pads through its own gamepad API).
SDL2_OPTS=(-DCMAKE_BUILD_TYPE=Release
           "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_N_RGB565=0"
           -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
           -DSDL_SYSTEM_ICONV=OFF -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF -DSDL_HIDAPI=OFF)
FREETYPE_OPTS=("${SMALL[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
               -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# the font drivers and renderers freetype registers (the rest is left out of the link)
FREETYPE_MODULES="autofit_module_class:FT_Module_Class tt_driver_class:FT_Driver_ClassRec
cff_driver_class:FT_Driver_ClassRec psaux_module_class:FT_Module_Class psnames_module_class:FT_Module_Class
pshinter_module_class:FT_Module_Class sfnt_module_class:FT_Module_Class ft_smooth_renderer_class:FT_Renderer_Class
ft_raster1_renderer_class:FT_Renderer_Class"
# options of freetype's own configuration switched off: gzip-compressed and WOFF fonts, the 55 KB
# table that makes up a Unicode map for fonts that lack one (the game's three fonts each carry
# their own), variable fonts, colour and bitmap glyphs, BDF properties, Mac resource-fork fonts,
# SVG glyphs, incremental loading, the character maps of kinds none of the fonts has (they have
# formats 0, 4 and 6), and the TrueType bytecode interpreter: the game asks for light hinting,
# which freetype does with its auto-hinter for TrueType fonts whether or not the interpreter is there
FREETYPE_OFF="TT_CONFIG_OPTION_BYTECODE_INTERPRETER FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_ADOBE_GLYPH_LIST TT_CONFIG_OPTION_GX_VAR_SUPPORT
TT_CONFIG_OPTION_COLOR_LAYERS TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_BDF FT_CONFIG_OPTION_MAC_FONTS
FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_SVG FT_CONFIG_OPTION_INCREMENTAL TT_CONFIG_CMAP_FORMAT_2
TT_CONFIG_CMAP_FORMAT_8 TT_CONFIG_CMAP_FORMAT_10 TT_CONFIG_CMAP_FORMAT_13 TT_CONFIG_CMAP_FORMAT_14"
# SDL's software renderer without its line and point drawing (the game draws neither; that path
# fills rectangles, copies textures and draws triangles): a copy of SDL's source where those four
# calls report "not supported", so their 56 KB of per-format drawing code stays out of the link
SDL_NO_LINES="SDL_DrawPoints SDL_BlendPoints SDL_DrawLines SDL_BlendLines"
IMAGE_OPTS=("${FAST[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
            -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
            -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_INSTALL=ON
            -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF
            -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF)
TTF_OPTS=("${SMALL[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON)
MIXER_OPTS=("${FAST[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF
            -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF
            -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_INSTALL=ON)
KEY="$(printf '%s\n' "${SDL2_OPTS[*]}" "$SDL_NO_LINES" "${FREETYPE_OPTS[*]}" "$FREETYPE_MODULES" "$FREETYPE_OFF" "${IMAGE_OPTS[*]}" "${TTF_OPTS[*]}" \
       "${MIXER_OPTS[*]}" "$(emcc --version | head -1)" | sha256sum | cut -c1-12)"
PREFIX="$CACHE/prefix-$KEY"
BLD="$CACHE/build-$KEY"
mkdir -p "$PREFIX" "$SRC" "$BLD" "$EM_CACHE"
# one build of a configuration at a time (two trees may start one together)
exec 9>"$CACHE/.lock-$KEY"
flock 9

# Emscripten's own cache is read-only in the Debian package: copy it once into ours so that
# system libraries built on demand have somewhere to go.
if [ ! -e "$EM_CACHE/.copied" ]; then
  if [ -d /usr/share/emscripten/cache ]; then cp -a /usr/share/emscripten/cache/. "$EM_CACHE/" 2>/dev/null || true; fi
  touch "$EM_CACHE/.copied"
fi

need=()
for lib in freetype sdl2 sdl2-image sdl2-ttf sdl2-mixer; do
  [ -e "$PREFIX/.built-$lib" ] || need+=("$lib")
done
[ ${#need[@]} -eq 0 ] && { echo "$PREFIX"; exit 0; }

# The source packages, fetched with a private apt source list (the system's apt setup is untouched).
fetch_sources() {
  local apt="$CACHE/apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/archives/partial"
  local mirror
  # the system's Debian mirror (deb822 or one-line form), comments skipped
  mirror="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -e 's/#.*//' | grep -oE 'https?://[^ ]+/debian/?( |$)' | grep -v security | head -1 | tr -d ' ' || true)"
  [ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
  echo "deb-src $mirror bookworm main" > "$apt/parts/src.list"
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt" -o APT::Sandbox::User=root)
  if ! ls "$apt/lists/"*Sources* >/dev/null 2>&1; then
    apt-get "${opts[@]}" -qq update
    ls "$apt/lists/"*Sources* >/dev/null 2>&1 || { echo "web deps: cannot fetch the source package lists from $mirror" >&2; exit 1; }
  fi
  (cd "$SRC" && apt-get "${opts[@]}" -qq source --download-only libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype)
}

unpack() {  # unpack PACKAGE -> echoes the source directory
  local pkg="$1" dsc
  dsc="$(ls "$SRC"/${pkg}_*.dsc 2>/dev/null | head -1)"
  [ -n "$dsc" ] || { echo "web deps: no source package for $pkg" >&2; exit 1; }
  local dir="$SRC/unpacked-$pkg"
  if [ ! -d "$dir" ]; then
    dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
  fi
  echo "$dir"
}

if ! ls "$SRC"/libsdl2_*.dsc "$SRC"/libsdl2-image_*.dsc "$SRC"/libsdl2-ttf_*.dsc "$SRC"/libsdl2-mixer_*.dsc "$SRC"/freetype_*.dsc >/dev/null 2>&1; then
  fetch_sources >&2
fi

build() {  # build NAME SOURCE_DIR cmake-options...
  local name="$1" dir="$2"; shift 2
  [ -e "$PREFIX/.built-$name" ] && return 0
  echo "web deps: building $name for the browser"
  rm -rf "$BLD/$name"
  emcmake cmake -S "$dir" -B "$BLD/$name" -G Ninja -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" > "$BLD/$name.log" 2>&1 \
    || { tail -30 "$BLD/$name.log" >&2; exit 1; }
  nice ninja -C "$BLD/$name" -j "$JOBS" install >> "$BLD/$name.log" 2>&1 || { tail -30 "$BLD/$name.log" >&2; exit 1; }
  touch "$PREFIX/.built-$name"
}

# freetype's own list of modules, in a copy of its source (the unpacked source stays as it came)
freetype_source() {
  local dir="$BLD/freetype-src"
  if [ ! -e "$dir/.modules" ]; then
    rm -rf "$dir"
    cp -a "$(unpack freetype)" "$dir"
    local m="$dir/include/freetype/config/ftmodule.h"
    : > "$m"
    for entry in $FREETYPE_MODULES; do echo "FT_USE_MODULE( ${entry#*:}, ${entry%%:*} )" >> "$m"; done
    local o="$dir/include/freetype/config/ftoption.h"
    for opt in $FREETYPE_OFF; do
      grep -q "^#define $opt\$" "$o" || { echo "web deps: freetype has no option $opt" >&2; exit 1; }
      sed -i "s|^#define $opt\$|/* #undef $opt */|" "$o"
    done
    touch "$dir/.modules"
  fi
  echo "$dir"
}

# SDL's source with the software renderer's lines and points left out (see SDL_NO_LINES), in a copy
sdl_source() {
  local dir="$BLD/sdl2-src"
  if [ ! -e "$dir/.lean" ]; then
    rm -rf "$dir"
    cp -a "$(unpack libsdl2)" "$dir"
    local f="$dir/src/render/software/SDL_render_sw.c" stubs=""
    for fn in $SDL_NO_LINES; do
      grep -q "^ *$fn(" "$f" || { echo "web deps: SDL's software renderer has no call to $fn" >&2; exit 1; }
      stubs+="#define $fn(...) SDL_Unsupported()\n"
    done
    grep -q '^#include "SDL_triangle.h"$' "$f" || { echo "web deps: SDL's software renderer has changed" >&2; exit 1; }
    sed -i "s|^#include \"SDL_triangle.h\"\$|&\n$stubs|" "$f"
    touch "$dir/.lean"
  fi
  echo "$dir"
}

build sdl2 "$(sdl_source)" "${SDL2_OPTS[@]}" >&2 &
SDL_PID=$!
build freetype "$(freetype_source)" "${FREETYPE_OPTS[@]}" >&2
wait $SDL_PID
build sdl2-image "$(unpack libsdl2-image)" "${IMAGE_OPTS[@]}" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" >&2
build sdl2-ttf "$(unpack libsdl2-ttf)" "${TTF_OPTS[@]}" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
  -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" >&2
build sdl2-mixer "$(unpack libsdl2-mixer)" "${MIXER_OPTS[@]}" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" >&2
echo "web deps: ready in $PREFIX" >&2
echo "$PREFIX"
