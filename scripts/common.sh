# Shared by scripts/test and scripts/run (sourced, not run): installing what
# is missing, building, and a private Wine session (prefix, display,
# wineserver) that is always taken down again.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WINE_DIR="$ROOT/build/wine"

log() { printf '==> %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs the listed Debian packages that are missing; a machine that has
# them all is left alone (no apt-get update, nothing installed).
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# What each kind of work needs: the native tree; the sanitized one on top;
# the win32 tree (mingw-w64; GoogleTest's sources for its test programs); a
# Wine session (prefixes of both kinds, a private X server, X input).
NATIVE_PACKAGES=(cmake make g++ googletest libgtest-dev libbenchmark-dev ccache clang-format)
ASAN_PACKAGES=(clang libclang-rt-14-dev)
WIN32_PACKAGES=(cmake make ccache mingw-w64 googletest)
WINE_PACKAGES=(wine wine32:i386 wine64 fonts-wine xvfb xdotool)
# Everything, for the scripts that do everything.
BASE_PACKAGES=("${NATIVE_PACKAGES[@]}" "${ASAN_PACKAGES[@]}" mingw-w64 "${WINE_PACKAGES[@]}" nsis)

# configure + build one preset; -j2: the machine is shared.
build_preset() {
  local start=$SECONDS status
  log "building $1"
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j2
  status=$?
  log "building $1 took $((SECONDS - start)) s"
  return $status
}

# The prefix's kind: win32 (every suite) or win64, where 32-bit programs run
# under WoW64 beside 64-bit ones (the 64-bit programs' suite).
WINE_ARCH=win32

wine_env() {
  WINE_ARCH=${1:-win32}
  export WINEARCH=$WINE_ARCH WINEDEBUG=-all
  # No prompts to install Mono or Gecko when a prefix is made.
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
}

XVFB_PID=
WINESERVER_PID=
KEEPER_PID=
SESSION_PREFIX=

# Xvfb on the first free display; sets DISPLAY.
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 9 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local display
  if ! read -r -t 20 display <"$fifo"; then
    rm -f "$fifo"
    log "Xvfb did not start"
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$display"
  log "Xvfb on $DISPLAY (pid $XVFB_PID)"
}

# The template prefix of the current WINE_ARCH.
template_dir() {
  if [ "$WINE_ARCH" = win64 ]; then echo "$WINE_DIR/template64"; else echo "$WINE_DIR/template"; fi
}

# Wine's own fonts that every prefix gets in its windows/Fonts. Wine here
# never looks in the fonts-wine package's folder, so without a copy Marlett
# is answered by another font and every caption button reads "0 1 r".
WINE_FONTS_DIR=/usr/share/wine/fonts
PREFIX_FONTS=(marlett.ttf tahoma.ttf tahomabd.ttf)

# What the template's mark holds; a template whose mark holds anything else
# (or none) is made again. Raise it whenever ensure_template changes.
TEMPLATE_VERSION=3

template_ready() {
  [ "$(cat "$1/.corvelle-ready" 2>/dev/null)" = "$TEMPLATE_VERSION" ]
}

# Copies PREFIX_FONTS into the prefix `$1`; programs started afterwards use them.
install_prefix_fonts() {
  local fonts="$1/drive_c/windows/Fonts" font
  mkdir -p "$fonts" || return 1
  for font in "${PREFIX_FONTS[@]}"; do
    if [ ! -f "$WINE_FONTS_DIR/$font" ]; then
      log "$WINE_FONTS_DIR/$font is missing (package fonts-wine)"
      return 1
    fi
    cp "$WINE_FONTS_DIR/$font" "$fonts/$font" || return 1
  done
}

# Boots the template prefix once (per kind), with a virtual desktop, so that
# windows are not X11 windows of their own (on a bare X server, without a
# window manager, each visible window would cost seconds when it goes away).
ensure_template() {
  local template
  template=$(template_dir)
  template_ready "$template" && return 0
  log "creating the $WINE_ARCH Wine prefix template (once)"
  rm -rf "$template"
  mkdir -p "$WINE_DIR"
  WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
    >/dev/null 2>&1
  WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d 1024x768 /f >/dev/null 2>&1
  WINEPREFIX="$template" wineserver -w
  install_prefix_fonts "$template" || return 1
  echo "$TEMPLATE_VERSION" >"$template/.corvelle-ready"
}

# A prefix copied from the template in a fraction of a second: hard links,
# except for the registry files, which wineserver rewrites in place.
copy_prefix() {
  local target=$1 file template
  ensure_template || return 1
  template=$(template_dir)
  rm -rf "$target"
  cp -al "$template" "$target"
  for file in system.reg user.reg userdef.reg; do
    cp --remove-destination "$template/$file" "$target/$file"
  done
}

# A fresh prefix for this session only, of the kind given (win32 when none).
start_wine() {
  wine_env "${1:-win32}"
  SESSION_PREFIX="$WINE_DIR/session-$$"
  copy_prefix "$SESSION_PREFIX"
  export WINEPREFIX="$SESSION_PREFIX"
  # Persistent, so that each program starts in a fraction of a second.
  wineserver -f -p >/dev/null 2>&1 &
  WINESERVER_PID=$!
  log "wineserver pid $WINESERVER_PID, prefix $WINEPREFIX"
}

# Starts Wine's helper processes and the desktop with a small program that
# stays until the session ends. Otherwise the first test program would start
# them, they would inherit its output pipe and ctest would wait for them; and
# the desktop (with its tray) would end and restart between test programs.
start_keeper() {
  local client=$1 i
  wine "$client" /log 'C:\keeper.log' "echo started" wait \
    </dev/null >/dev/null 2>&1 &
  KEEPER_PID=$!
  for i in $(seq 200); do
    grep -q '^echo started' "$SESSION_PREFIX/drive_c/keeper.log" 2>/dev/null && return 0
    kill -0 "$KEEPER_PID" 2>/dev/null || break
    sleep 0.1
  done
  log "the keeper program did not start"
  return 1
}

# Stops what this session started, by PID: safe to call more than once.
stop_session() {
  if [ -n "$WINESERVER_PID" ]; then
    # Ends every program of this prefix, the keeper included.
    WINEPREFIX="$SESSION_PREFIX" wineserver -k >/dev/null 2>&1 || true
    local i
    for i in $(seq 50); do
      kill -0 "$WINESERVER_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$WINESERVER_PID" 2>/dev/null || true
    wait "$WINESERVER_PID" 2>/dev/null || true
    WINESERVER_PID=
  fi
  if [ -n "$KEEPER_PID" ]; then
    kill "$KEEPER_PID" 2>/dev/null || true
    wait "$KEEPER_PID" 2>/dev/null || true
    KEEPER_PID=
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
  if [ -n "$SESSION_PREFIX" ]; then
    rm -rf "$SESSION_PREFIX"
    SESSION_PREFIX=
  fi
}
