#!/usr/bin/env bash
# Runs a command as the unprivileged user nobody (user and group 65534), for tests of what an
# ordinary user may not do, since root may read every file. Ends with status 77 (skipped) when
# not started as root: the tests then run as an ordinary user already.
# Usage: as_ordinary_user.sh COMMAND [ARG...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    echo "not running as root: the ordinary run covers this"
    exit 77
fi
if ! command -v setpriv >/dev/null; then
    echo "setpriv is not installed (scripts/install-deps.sh)"
    exit 1
fi

# A runtime folder of its own, as a desktop session gives each user; root's is refused to
# others, and without one Qt makes /tmp/runtime-nobody. The home is nobody's usual one, which
# does not exist.
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
chown 65534:65534 "$runtime"
chmod 700 "$runtime"
HOME=/nonexistent XDG_RUNTIME_DIR="$runtime" \
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
