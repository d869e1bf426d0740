#!/bin/sh
# Registers the ORVEK instruments' USB devices on Linux: installs the udev
# rule that gives the user access to the serial ports and to the update-mode
# device, then has udev reload its rules and apply them to the plugged-in
# devices. Needs root. UDEV_RULES_DIR names another rules folder.

here=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
rule="$here/60-orvek-instruments.rules"
rulesDir="${UDEV_RULES_DIR:-/etc/udev/rules.d}"

if [ ! -r "$rule" ]; then
    echo "registUpdateDriver: the rule $rule is missing." >&2
    exit 1
fi

if ! install -m 0644 "$rule" "$rulesDir/60-orvek-instruments.rules" 2>/dev/null; then
    echo "registUpdateDriver: could not write $rulesDir/60-orvek-instruments.rules (run it as root)." >&2
    exit 1
fi

echo "Installed the udev rule $rulesDir/60-orvek-instruments.rules."

if ! command -v udevadm >/dev/null 2>&1; then
    echo "udevadm was not found: unplug the instrument and plug it in again."
    exit 0
fi

if udevadm control --reload-rules && udevadm trigger --action=add --subsystem-match=usb --subsystem-match=tty; then
    echo "udev reloaded its rules; the instrument can be used now."
else
    echo "registUpdateDriver: udev did not reload its rules; unplug the instrument and plug it in again." >&2
    exit 1
fi
