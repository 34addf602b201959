#!/usr/bin/env bash
# Runs one case of the desktop host tests on its own virtual X server with openbox:
#   host_test.sh CASE BIN_DIR
# BIN_DIR holds lumivane-desktop and lumivane-test-set-background. Exit 0 pass, 1 fail, 77 skip.
# Every process started here (the host and its web engine helpers included) carries a tag in its
# environment, and all of them are ended when the case ends, whatever the outcome.
set -euo pipefail

CASE=$1
BIN=$(cd "$2" && pwd -P)
HOST=$BIN/lumivane-desktop
DATA=${LUMIVANE_TEST_DATA_DIR:-$(cd "$(dirname "$0")/../data" && pwd)}
W=640
H=480

for tool in Xvfb openbox xdotool xprop import convert display; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing"
        exit 77
    fi
done

# The web engine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Under the sanitizers: leaks inside Qt and the web engine at exit are not ours to report; the
# web engine's own Chromium frees an object with a mismatched sized delete when a view is hidden
# (WebContentsAdapter::discard); libfaketime is preloaded before the sanitizer runtime in the
# clock case.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:new_delete_type_mismatch=0:verify_asan_link_order=0"
export LUMIVANE_TEST_TAG="desktop-$CASE-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-desktop-test.XXXXXX")
export XDG_CONFIG_HOME=$WORK/config
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
SETTING=$XDG_CONFIG_HOME/lumivane/desktop-background

tagged_pids() {
    grep -lzx "LUMIVANE_TEST_TAG=$LUMIVANE_TEST_TAG" /proc/[0-9]*/environ 2>/dev/null |
        sed 's|/proc/\([0-9]*\)/environ|\1|' | grep -vx "$$" || true
}

our_hosts() {
    local pid
    for pid in $(tagged_pids); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = lumivane-deskto ] && echo "$pid"
    done
    return 0
}

alive() { # true while one of the pids runs (a zombie has ended)
    local pid
    for pid in "$@"; do
        case "$(ps -o stat= -p "$pid" 2>/dev/null)" in
        "" | Z*) ;;
        *) return 0 ;;
        esac
    done
    return 1
}

end_processes() { # pids: TERM, up to 10 s to end, then KILL
    [ $# -gt 0 ] || return 0
    kill -TERM "$@" 2>/dev/null || true
    local deadline=$((SECONDS + 10))
    while alive "$@" && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
    done
    kill -KILL "$@" 2>/dev/null || true
}

stop_all() {
    # The hosts first, while the X server still runs, so that they shut their helpers down.
    end_processes $(our_hosts)
    end_processes $(tagged_pids)
    wait 2>/dev/null || true
}

cleanup() {
    note "cleaning up"
    stop_all
    note "all processes ended"
    rm -rf "$WORK"
}
trap cleanup EXIT

T0=$(date +%s%N)
note() { echo "[$(( ($(date +%s%N) - T0) / 1000000 )) ms] $*"; }

fail() {
    echo "FAIL: $*"
    if [ -f "$WORK/host.log" ]; then
        echo "--- host log"
        grep -v '^ \|^$' "$WORK/host.log" | tail -20 || true
    fi
    import -window root "$WORK/failure.png" 2>/dev/null && cp "$WORK/failure.png" "${TMPDIR:-/tmp}/lumivane-$CASE-failure.png" &&
        echo "screen saved as ${TMPDIR:-/tmp}/lumivane-$CASE-failure.png"
    exit 1
}

# Polls a command until it succeeds or the timeout (seconds) passes.
wait_for() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        if [ $SECONDS -ge $deadline ]; then
            return 1
        fi
        sleep 0.2
    done
}

pixel() { # x y -> #RRGGBB of the screen
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
expect_pixel() { # x y colour timeout what
    wait_for "$4" pixel_is "$1" "$2" "$3" || fail "$5: pixel ($1, $2) is $(pixel "$1" "$2"), expected $3"
}

start_x() {
    local fdfile=$WORK/display
    Xvfb -displayfd 3 -screen 0 ${W}x${H}x24 -nolisten tcp 3>"$fdfile" >"$WORK/xvfb.log" 2>&1 &
    wait_for 20 test -s "$fdfile" || fail "Xvfb did not start"
    export DISPLAY=":$(head -1 "$fdfile")"
    openbox >"$WORK/openbox.log" 2>&1 &
    wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
}

HOST_PID=
start_host() { # extra environment assignments may be given
    env "$@" QT_LOGGING_RULES="lumivane.desktop.page.debug=true" "$HOST" >"$WORK/host.log" 2>&1 &
    HOST_PID=$!
    note "host started"
}

host_window() {
    xdotool search --onlyvisible --name '^Lumivane desktop$' 2>/dev/null | head -1
}
host_visible() { [ -n "$(host_window)" ]; }

set_setting() { # atomically, as the backend does
    mkdir -p "$(dirname "$SETTING")"
    printf '%s' "$1" >"$SETTING.tmp"
    mv "$SETTING.tmp" "$SETTING"
}

solid_bmp() { # colour width height path
    convert -size "$2x$3" "xc:$1" "BMP3:$4"
}

# A page shaped like the wallpaper page: the slot chosen by the hour of the load, written with
# document.write into a one-cell table of the screen's size; the page's own reload check is optional.
write_page() { # path files(js list) types(js list) boundary-lines count(yes/no)
    local onload=""
    [ "$5" = yes ] && onload=" onLoad=\"setInterval('Count()',1000)\""
    cat >"$1" <<PAGE
<html>
<head>
<title>Lumivane</title>
<style type="text/css">
<!--
table{ margin-left:0; margin-top:0; padding-top:0; padding-left:0; border-collapse:collapse; }
body{ margin-left:0; margin-top:0; padding-top:0; padding-left:0; }
td{ margin-left:0; margin-top:0; padding-top:0; padding-left:0; }
-->
</style>
<script language="JavaScript">
<!--
hour=0;min=0;sec=0;mode=0;today=new Date();
filenameArray=new Array($2);
filetypeArray=new Array($3);
$4
function Count(){
	today=new Date();
	hour=today.getHours();
	min=today.getMinutes();
	sec=today.getSeconds();
	if((min==0)&&(sec==0)){location.reload(true);}
	}
function ShowImg(val){
	if(filetypeArray[val]==0){
		document.write('<img src="'+filenameArray[val]+'" ');
		document.write('>');
		}else{
		document.write('<object classid="clsid:D27CDB6E-AE6D-11cf-96B8-444553540000"')
		document.write('  id="FlashObj"')
		document.write('width="320" ');
		document.write('height="240" ');
           document.write('>')
		document.write('  <param name="movie" value="'+filenameArray[val]+'">')
		document.write('  <param name="quality" value="high">')
		document.write('  <param name="bgcolor" value="#0000FF">')
		document.write('  <embed name="FlashObj" src="'+filenameArray[val]+'" quality="high" bgcolor="#0000FF"')
		document.write('width="320" ');
		document.write('height="240" ');
		document.write('    type="application/x-shockwave-flash"')
		document.write('    pluginspage="http://flash.invalid/">')
		document.write('  </embed>')
		document.write('</object>')
		}
	}
-->
</script>
</head>
<body$onload>
<script language="JavaScript">
<!--
document.write('<table width="$W" height="$H" border="0" frame="void" bgcolor="#0000FF">');
document.write('<tr><td align="Center" valign="middle">');
ShowImg(mode);
document.write('</td></tr></table>');
-->
</script>
</body>
</html>
PAGE
}

# A page with one BMP slot (a 200 x 100 green picture in the middle of a blue screen).
image_page() {
    solid_bmp '#00FF00' 200 100 "$WORK/[1]green.bmp"
    write_page "$WORK/image.htm" "'$WORK/[1]green.bmp'" "'0'" "mode=0;" yes
}

case_image_page_stays_below() {
    image_page
    set_setting "$WORK/image.htm"
    start_host
    expect_pixel 320 240 '#00FF00' 60 "the picture"
    note "picture on screen"
    expect_pixel 10 10 '#0000FF' 5 "the background colour"
    local desk
    desk=$(host_window)
    xprop -id "$desk" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DESKTOP ||
        fail "the host window is not of the desktop type"

    # A normal window over the middle of the screen, then clicks and raises on both.
    convert -size 200x150 xc:'#FF00FF' "$WORK/magenta.png"
    display -geometry +220+165 "$WORK/magenta.png" &
    wait_for 20 pixel_is 320 240 '#FF00FF' || fail "the normal window did not appear"
    local normal
    normal=$(xdotool search --onlyvisible --class display | head -1)
    xdotool mousemove 320 240 click 1
    xdotool mousemove 20 20 click 1
    xdotool windowraise "$desk"
    xdotool mousemove 600 400 click 1
    sleep 0.5
    pixel_is 320 240 '#FF00FF' || fail "the host came above the normal window"
    pixel_is 10 10 '#0000FF' || fail "the host is no longer shown"
    local active
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [ "$active" != "$desk" ] || fail "the host took the focus"
    [ -n "$normal" ] || fail "the normal window was not found"
}

case_swf_page() {
    cp "$DATA/red.swf" "$WORK/[1]red.swf"
    write_page "$WORK/movie.htm" "'$WORK/[1]red.swf'" "'1'" "mode=0;" yes
    set_setting "$WORK/movie.htm"
    start_host
    # The movie's 320 x 240 player in the middle; the table's colour around it.
    expect_pixel 320 240 '#FF0000' 90 "the movie"
    expect_pixel 170 130 '#FF0000' 5 "the movie's corner"
    expect_pixel 10 10 '#0000FF' 5 "the background colour"
    ! grep -q "Ruffle was not found" "$WORK/host.log" || fail "Ruffle was not found"
}

# Seconds to add to the clock so that it reads the given UTC time (HH:MM:SS) today or tomorrow.
offset_to() {
    local now target
    now=$(date -u +%s)
    target=$(date -u -d "$(date -u +%F) $1" +%s)
    [ "$target" -gt "$now" ] || target=$((target + 86400))
    echo $((target - now))
}

case_hour_band_in_time_zone() {
    # Three bands around the hour h that the clock of Etc/GMT-5 (UTC+5) reads now: slot 1 before h,
    # slot 2 during h, slot 3 after it. A host that ignored the zone would show slot 1 or slot 3.
    if [ "$(date -u +%M%S)" -ge 5930 ]; then
        sleep $((61 - 10#$(date -u +%S))) # not across an hour boundary
    fi
    local h lines
    h=$(TZ=Etc/GMT-5 date +%-H)
    lines="mode=2;"
    [ "$h" -lt 23 ] && lines="$lines
if(today.getHours()<$((h + 1))){mode=1;}" || lines="mode=1;"
    [ "$h" -gt 0 ] && lines="$lines
if(today.getHours()<$h){mode=0;}"
    solid_bmp '#00FF00' 200 100 "$WORK/[1]a.bmp"
    solid_bmp '#FF00FF' 200 100 "$WORK/[2]b.bmp"
    solid_bmp '#FFFF00' 200 100 "$WORK/[3]c.bmp"
    write_page "$WORK/bands.htm" "'$WORK/[1]a.bmp','$WORK/[2]b.bmp','$WORK/[3]c.bmp'" "'0','0','0'" "$lines" yes
    set_setting "$WORK/bands.htm"
    start_host TZ=Etc/GMT-5
    expect_pixel 320 240 '#FF00FF' 60 "the band of $h:00 in UTC+5"
}

case_reload_at_top_of_hour() {
    # The host and its helpers run on a clock shifted by libfaketime, read from a file so that it
    # can be moved once the page is on screen: first to half past, then to just before the hour.
    local lib hour
    lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
    [ -n "$lib" ] || { echo "SKIP: libfaketime is missing"; exit 77; }
    hour=$(date -u -d '+1 hour' +%-H)
    echo "+$(offset_to "$hour:30:00")s" >"$WORK/faketime"
    hour=$(((hour + 1) % 24))
    # The page has no reload check of its own: only the host can bring the new hour's band.
    solid_bmp '#FF0000' 200 100 "$WORK/[1]before.bmp"
    solid_bmp '#00FF00' 200 100 "$WORK/[2]after.bmp"
    write_page "$WORK/hour.htm" "'$WORK/[1]before.bmp','$WORK/[2]after.bmp'" "'0','0'" \
        "mode=0;
if(today.getHours()==$hour){mode=1;}" no
    set_setting "$WORK/hour.htm"
    start_host TZ=UTC LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$WORK/faketime" FAKETIME_CACHE_DURATION=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1
    # Starting under libfaketime is slow.
    expect_pixel 320 240 '#FF0000' 150 "the band before the hour"
    echo "+$(($(offset_to "$(printf %02d "$hour"):00:00") - 8))s" >"$WORK/faketime.new"
    mv "$WORK/faketime.new" "$WORK/faketime"
    note "clock moved to 8 s before $hour:00"
    expect_pixel 320 240 '#00FF00' 60 "the band after the hour"
    note "new band on screen"
    [ "$(grep -c 'new hour' "$WORK/host.log")" -eq 1 ] || fail "not exactly one reload for the new hour"
}

case_setting_starts_and_follows() {
    image_page
    local helper=$BIN/lumivane-test-set-background
    # Applying the page starts a host, detached: the caller returns at once and leaves no child.
    timeout 20 "$helper" "$WORK/image.htm" || fail "SetDesktopBackground failed"
    [ "$(cat "$SETTING")" = "$WORK/image.htm" ] || fail "the setting was not stored"
    grep -qx "Exec=$BIN/lumivane-desktop" "$XDG_CONFIG_HOME/autostart/lumivane-desktop.desktop" ||
        fail "no autostart entry for the host"
    expect_pixel 320 240 '#00FF00' 60 "the page applied"
    local hosts
    hosts=$(our_hosts)
    [ "$(echo "$hosts" | wc -w)" -eq 1 ] || fail "expected one host, found: $hosts"
    [ "$(ps -o ppid= -p "$hosts" | tr -d ' ')" != $$ ] || fail "the host is a child of the caller"

    # A second host refuses to start.
    local status=0
    timeout 30 "$HOST" >"$WORK/second.log" 2>&1 || status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "a second host did not refuse to start (status $status)"
    grep -q "already running" "$WORK/second.log" || fail "the second host gave no clear message: $(cat "$WORK/second.log")"
    # Applying again while the host runs starts no other.
    "$helper" "$WORK/image.htm" || fail "SetDesktopBackground failed"
    sleep 1
    [ "$(our_hosts | wc -w)" -eq 1 ] ||
        fail "a second host was started"

    # An empty path hides the window and removes the autostart entry.
    "$helper" "" || fail "clearing the setting failed"
    wait_for 20 sh -c '! xdotool search --onlyvisible --name "^Lumivane desktop$" >/dev/null 2>&1' ||
        fail "the host window stayed visible"
    [ ! -e "$XDG_CONFIG_HOME/autostart/lumivane-desktop.desktop" ] || fail "the autostart entry stayed"

    # A page rewritten in place (a new Apply) and the same path stored again is shown anew.
    solid_bmp '#FFFF00' 200 100 "$WORK/[1]green.bmp"
    "$helper" "$WORK/image.htm" || fail "SetDesktopBackground failed"
    expect_pixel 320 240 '#FFFF00' 30 "the page applied again"
}

case_page_from_apply() {
    # The whole way: lumivane-cli apply writes the real page and installs it, which starts the host.
    local cli=$BIN/lumivane-cli
    [ -x "$cli" ] || { echo "SKIP: lumivane-cli is not built"; exit 77; }
    local dir=$WORK/app
    mkdir -p "$dir"
    solid_bmp '#00FF00' 200 100 "$dir/green.bmp"
    {
        printf '%s\n' "[Lumivane]" "intChkCount=1"
        for i in 0 1 2 3; do printf '%s\n' "intSplitter.$i=$((i + 6))"; done
        for n in 1 2 3 4 5; do
            if [ $n = 1 ]; then
                printf '%s\n' "chkPict.$n=1" "edtFName.$n=$dir/green.bmp"
            else
                printf '%s\n' "chkPict.$n=0" "edtFName.$n="
            fi
            printf '%s\n' "edtSizeX.$n=" "edtSizeY.$n=" "cmbPosition.$n=4" "cmbEffect.$n=0"
        done
        printf '%s\n' "pnlBGround=0x00FF0000"
    } >"$dir/LumivaneSetting.ini"
    timeout 60 "$cli" apply "$dir" --screen $W $H >"$WORK/apply.log" 2>&1 || fail "apply failed: $(cat "$WORK/apply.log")"
    [ "$(cat "$SETTING")" = "$dir/data/Lumivane.htm" ] || fail "the page was not installed"
    expect_pixel 320 240 '#00FF00' 60 "the picture of the applied page"
    expect_pixel 10 10 '#0000FF' 5 "the background colour of the applied page"
}

# Not a test: the time from the host's start to its page on screen, and the memory of the host and
# its web engine helpers (resident set and proportional set, summed) for a picture and a movie page.
case_measure() {
    image_page
    cp "$DATA/red.swf" "$WORK/[1]red.swf"
    write_page "$WORK/movie.htm" "'$WORK/[1]red.swf'" "'1'" "mode=0;" yes
    local page colour start shown pid rss pss count
    for page in image movie; do
        [ $page = image ] && colour='#00FF00' || colour='#FF0000'
        set_setting "$WORK/$page.htm"
        start=$(date +%s%N)
        start_host
        wait_for 120 pixel_is 320 240 "$colour" || fail "$page page not shown"
        shown=$(date +%s%N)
        sleep 10
        rss=0 pss=0 count=0
        for pid in $(tagged_pids); do
            case "$(cat "/proc/$pid/comm" 2>/dev/null)" in lumivane-deskto | QtWebEngineProc) ;; *) continue ;; esac
            rss=$((rss + $(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")))
            pss=$((pss + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")))
            count=$((count + 1))
        done
        echo "MEASURE $page page: on screen after $(((shown - start) / 1000000)) ms;" \
            "$count processes, RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB"
        ps -o pid,rss,args --sort=-rss -p "$(tagged_pids | tr '\n' ',' | sed 's/,$//')" | grep -v 'Xvfb\|openbox' |
            cut -c1-110
        end_processes $(our_hosts)
    done
}

start_x
note "X server and openbox ready"
"case_$CASE"
echo "PASS: $CASE"
