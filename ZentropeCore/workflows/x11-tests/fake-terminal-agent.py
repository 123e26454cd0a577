#!/usr/bin/env python3
# A terminal coding agent as Send to meets it: the terminal in raw mode with bracketed paste on,
# every byte it receives appended to "<name>.bytes" in $AGENT_LOG_DIR, and what it saw of the
# clipboard in "<name>.events". Run as "claude" it does what Claude Code does on ^V (0x16): it
# asks the clipboard for an image/png and attaches it; under any other name it takes text only.
import os
import subprocess
import sys
import termios
import tty

name = os.path.basename(sys.argv[0])
folder = os.environ.get("AGENT_LOG_DIR", ".")
received = open(os.path.join(folder, name + ".bytes"), "ab", buffering=0)
events = open(os.path.join(folder, name + ".events"), "a", buffering=1)


def clipboard(target):
    result = subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


saved = termios.tcgetattr(0)
tty.setraw(0)
os.write(1, b"\x1b[?2004h" + name.encode() + b"> ")
events.write("ready\n")
try:
    while True:
        data = os.read(0, 4096)
        if not data:
            break
        received.write(data)
        if name == "claude" and b"\x16" in data:
            targets = (clipboard("TARGETS") or b"").decode().split()
            events.write("targets " + " ".join(sorted(targets)) + "\n")
            for target in ("UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"):
                text = clipboard(target)
                events.write("text " + target + " " + (text.decode() if text is not None else "<none>") + "\n")
            image = clipboard("image/png") if "image/png" in targets else None
            events.write("image " + (str(len(image)) if image else "none") + "\n")
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, saved)
