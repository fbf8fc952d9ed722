#!/usr/bin/env bash
# The shot list in a real browser: zemra-tool sheet of a 20-scene log on media whose every frame's
# colour tells its number, opened in Chromium headless. In the page's DOM every scene has its row
# and every picture has decoded, and each in picture's colour (read back through a canvas) is the
# colour of its scene's in frame; a screenshot shows the first scene's in frame; the PDF that
# --pdf prints, rendered by pdftoppm, shows it on its first page. Skipped (77) without ffmpeg,
# chromium, pdftoppm or python3. Usage: sheet_chromium.sh path/to/zemra
set -u
for p in ffmpeg chromium pdftoppm python3; do
    command -v "$p" >/dev/null 2>&1 || { echo "SKIP: $p is not installed"; exit 77; }
done
. "$(dirname "$0")/lib/common.sh"
tool=$(dirname "$bin")/zemra-tool

ffmpeg -v error -y -f lavfi -i "color=black:s=64x48:r=25,format=rgb24,geq=r='mod(N\,16)*16+8':g='mod(floor(N/16)\,16)*16+8':b='mod(floor(N/256)\,16)*16+8'" \
    -frames:v 250 -c:v ffv1 -timecode 01:00:00:00 "$work/reel.mkv" </dev/null || fail "ffmpeg made no media"
python3 - "$work/reel.csv" <<'PY' || fail "no CSV"
import sys
rows = ["Scene,In,Out,Duration,Description"]
tc = lambda f: "01:00:%02d:%02d" % (f // 25, f % 25)
for i in range(20):
    a = i * 11 + 2
    rows.append(f"{i + 1},{tc(a)},{tc(a + 8)},,Szene {i + 1} ü")
open(sys.argv[1], "w").write("\n".join(rows) + "\n")
PY
"$tool" import "$work/reel.csv" --rate 25 -o "$work/REEL.LOG" >/dev/null || fail "zemra-tool import failed"
"$tool" sheet "$work/REEL.LOG" --media "$work/reel.mkv" --frames 3 --pdf -o "$work/sheet.html" ||
    fail "zemra-tool sheet failed"
[ -s "$work/sheet.pdf" ] || fail "no PDF"

sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
chrome() {
    local profile
    profile=$(mktemp -d "$work/profile.XXXXXX")
    chromium $sandbox --headless --disable-gpu --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --user-data-dir="$profile" "$@" 2>/dev/null
}

# The page with a script of the test's own: once loaded, each picture's state and centre colour.
python3 - "$work/sheet.html" "$work/check.html" <<'PY'
import sys
page = open(sys.argv[1], encoding="utf-8").read()
script = """<script>
window.addEventListener("load", () => {
  const out = [];
  const c = document.createElement("canvas");
  const g = c.getContext("2d");
  for (const img of document.querySelectorAll("tr.scene img")) {
    const row = img.closest("tr").dataset.scene, what = img.closest("figure").dataset.frame;
    let rgb = "none";
    if (img.complete && img.naturalWidth > 0) {
      c.width = img.naturalWidth; c.height = img.naturalHeight;
      g.drawImage(img, 0, 0);
      const p = g.getImageData(c.width >> 1, c.height >> 1, 1, 1).data;
      rgb = p[0] + "," + p[1] + "," + p[2];
    }
    out.push(row + " " + what + " " + rgb);
  }
  const pre = document.createElement("pre");
  pre.id = "result";
  pre.textContent = out.join("\\n");
  document.body.appendChild(pre);
});
</script>"""
open(sys.argv[2], "w", encoding="utf-8").write(page.replace("</body>", script + "</body>"))
PY
chrome --dump-dom --virtual-time-budget=10000 "file://$work/check.html" >"$work/dom.html" || fail "chromium did not load the page"
python3 - "$work/dom.html" <<'PY' || fail "the page in the browser"
import re, sys, html
dom = open(sys.argv[1], encoding="utf-8").read()
rows = re.findall(r'<tr class="scene" data-scene="(\d+)">', dom)
assert rows == [str(i) for i in range(1, 21)], "scene rows: %s" % rows
assert "Szene 20 ü" in dom, "the descriptions"
m = re.search(r'<pre id="result">(.*?)</pre>', dom, re.S)
assert m, "the check did not run"
lines = html.unescape(m.group(1)).split("\n")
assert len(lines) == 60, "%d pictures" % len(lines)
def frame(rgb):
    r, g, b = map(int, rgb.split(","))
    n = 0
    for i, v in enumerate((r, g, b)):
        step = round((v - 8) / 16)
        assert abs(v - (step * 16 + 8)) <= 2, rgb
        n += step * 16 ** i
    return n
for l in lines:
    scene, what, rgb = l.split(" ")
    assert rgb != "none", "scene %s %s did not decode" % (scene, what)
    first = (int(scene) - 1) * 11 + 2
    want = {"In": first, "Middle": first + 4, "Last": first + 7}[what]
    assert frame(rgb) == want, "scene %s %s shows frame %d, not %d" % (scene, what, frame(rgb), want)
PY

# A screenshot, and the PDF's first page: scene 1's in frame (frame 2) is on both.
chrome --screenshot="$work/shot.png" --window-size=1100,1400 --hide-scrollbars "file://$work/sheet.html" >/dev/null ||
    fail "chromium made no screenshot"
ffmpeg -v error -y -i "$work/shot.png" -f rawvideo -pix_fmt rgb24 "$work/shot.rgb" || fail "the screenshot does not decode"
pdftoppm -r 60 -f 1 -l 1 "$work/sheet.pdf" "$work/page" || fail "pdftoppm could not render the PDF"
ffmpeg -v error -y -i "$work"/page-1.ppm -f rawvideo -pix_fmt rgb24 "$work/page.rgb" || fail "the page does not decode"
python3 - "$work/shot.rgb" "$work/page.rgb" <<'PY' || fail "scene 1's in frame is not on the screenshot and the page"
import sys
want = (2 * 16 + 8, 8, 8)
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    n = sum(1 for i in range(0, len(data) - 2, 3) if all(abs(data[i + k] - want[k]) <= 3 for k in range(3)))
    assert n >= 400, "%s: %d pixels of the colour" % (path, n)
PY
echo PASS
