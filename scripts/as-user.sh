# What run.sh and test.sh check before they build: they build and run as the
# user who started them, never as root on someone's behalf.

# Started through sudo, the program and its tests would run as root and keep
# their settings and User folder in root's home; the display may refuse root.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    echo "$(basename "$0"): started through sudo, so everything runs as root. Run it as yourself:" \
         "it asks for sudo only to install missing packages." >&2
fi

# A build folder made by another user (an earlier run as root) cannot be
# written: say so rather than fail inside the build.
check_build_folder() {
    local folder=$1
    if [ -e "$folder" ] && { [ ! -w "$folder" ] || [ -n "$(find "$folder" -maxdepth 1 ! -writable -print -quit)" ]; }; then
        echo "$(basename "$0"): $folder belongs to another user (an earlier run as root?)." \
             "Remove it (sudo rm -rf $folder) and run again." >&2
        exit 1
    fi
}
