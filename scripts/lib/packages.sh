# The Debian packages each job needs, one list per job, so that each script installs
# only its own (sourced after scripts/lib/deps.sh). scripts/setup.sh takes the job
# names: `setup.sh` alone is the desktop game, what scripts/run.sh needs.

# Building the desktop game and playing it.
desktopPackages=(
  build-essential cmake pkg-config ca-certificates
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxkbcommon-dev
  libgl-dev libasound2-dev libgl1-mesa-dri libglx-mesa0
  # The daily board in the game: HTTP on Linux, and the JSON parser of every build.
  libcurl4-openssl-dev nlohmann-json3-dev
)
# The tests (scripts/test.sh), including what the browser's and Windows' tests run
# in: headless chromium, Firefox ESR in a window and Wine. Their builds install their
# own (web, windows).
testPackages=(
  libgtest-dev dpkg-dev
  xvfb xauth xdotool xclip mesa-utils
  alsa-utils sox imagemagick valgrind
  lintian desktop-file-utils x11-utils appstream
  chromium firefox-esr wine wine64
)
# The browser build (scripts/web.sh).
webPackages=(emscripten cmake python3 ca-certificates nlohmann-json3-dev)
# The Windows cross build (scripts/windows.sh), beside the desktop packages for the
# icon renderer it runs on this machine.
windowsPackages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 zip unzip icoutils nlohmann-json3-dev)

# install_job_packages JOB...: the packages of each job (desktop, board, test, web, windows).
install_job_packages() {
  local job
  for job in "$@"; do
    case "$job" in
      desktop) install_packages "${desktopPackages[@]}" ;;
      board)
        # dazo-board (scripts/board.sh): built beside the game when these are here.
        source "$root/scripts/lib/board_packages.sh"
        install_packages "${boardBuildPackages[@]}"
        ;;
      test)
        install_packages "${testPackages[@]}"
        # Programs beside the game list their own test needs there.
        if [ -f "$root/scripts/lib/board_packages.sh" ]; then
          source "$root/scripts/lib/board_packages.sh"
          install_packages "${boardPackages[@]}"
        fi
        # The browser's test drives chromium through npm's puppeteer-core. A Node
        # that came from elsewhere may bring its own npm; only a missing one is installed.
        command -v npm >/dev/null || install_packages nodejs npm
        ;;
      web) install_packages "${webPackages[@]}" ;;
      windows) install_packages "${windowsPackages[@]}" ;;
      *) die "no such job: $job (desktop, board, test, web, windows)" ;;
    esac
  done
}
