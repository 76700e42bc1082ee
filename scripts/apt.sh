# apt_get ARGS: apt-get as root (through sudo for another user), waiting
# while another apt or dpkg runs (an unattended upgrade, say) rather than
# failing at once: dpkg's lock by DPkg::Lock::Timeout, and the package
# lists' lock of apt-get update, which that setting does not cover, by
# trying again every few seconds. Sourced by deps.sh and package.sh.
APT_SUDO=""
if [[ $(id -u) -ne 0 ]]; then APT_SUDO="sudo"; fi
APT_WAIT=${APT_WAIT:-900}  # seconds

apt_get() {
  local log waited=0 status
  log=$(mktemp)
  while :; do
    status=0
    DEBIAN_FRONTEND=noninteractive $APT_SUDO apt-get -o DPkg::Lock::Timeout="$APT_WAIT" "$@" \
      2>"$log" || status=$?
    cat "$log" >&2
    if ((status == 0)) || ! grep -q -e 'Could not get lock' -e 'Unable to lock' "$log" ||
      ((waited >= APT_WAIT)); then
      rm -f "$log"
      return "$status"
    fi
    echo "apt is busy (another apt or dpkg holds its lock); trying again" >&2
    sleep 5
    waited=$((waited + 5))
  done
}
