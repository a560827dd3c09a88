#!/usr/bin/env bash
# Installs the interface's npm packages from the committed lock file into a build folder:
#   npm-ci.sh NPM SOURCE_DIR TARGET_DIR STAMP
# Lifecycle scripts stay off; a cached copy is used before the registry. On failure one line says why.
set -uo pipefail
npm=$1 source=$2 target=$3 stamp=$4
mkdir -p "$target"
cp "$source/package.json" "$source/package-lock.json" "$target/"
log="$target/npm-ci.log"
if (cd "$target" && "$npm" ci --ignore-scripts --no-audit --no-fund --prefer-offline --fetch-retries=1) >"$log" 2>&1; then
    touch "$stamp"
    exit 0
fi
if grep -qE 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|ENOTCACHED|network' "$log"; then
    echo "qarn: cannot fetch sjcl, flag-icons and @fortawesome/fontawesome-free: no npm registry reachable and no cached copy (see $log)" >&2
else
    echo "qarn: npm ci of the interface's packages failed (see $log)" >&2
fi
exit 1
