"""The keyboard-shortcut page in real WebKitGTK."""

import unittest

import harness

# section, keys as shown (key caps joined by "+", other text kept), alt text, label.
# This platform's keys on the caps, macOS's form beside them.
ROWS = [
    ("Navigation", "Ctrl+[", "⌘[", "Back"),
    ("Navigation", "Ctrl+]", "⌘]", "Forward"),
    ("Navigation", "Alt+Home", None, "Home"),
    ("View", "Ctrl+R", "⌘R", "Reload"),
    ("View", "Ctrl+Shift+R", "⌘⇧R", "Force Reload"),
    ("View", "Ctrl+= / Ctrl+-", None, "Zoom In / Zoom Out"),
    ("View", "Ctrl+0", None, "Actual Size"),
    ("Window", "Ctrl+P", "⌘P", "Print"),
    ("Window", "Super+Shift+B", "⌘⇧B", "Focus Quorvanta E-Invoice (from anywhere)"),
    ("Window", "Ctrl+W", None, "Close Window"),
    ("Help", "Ctrl+/", None, "Show this cheat sheet"),
]

# Each row as the page lays it out: what it says and where its parts are.
ROWS_SCRIPT = """
var rows = [];
document.querySelectorAll("section").forEach(function (section) {
  var list = section.querySelector("dl").getBoundingClientRect();
  section.querySelectorAll("dt").forEach(function (dt) {
    var dd = dt.nextElementSibling;
    var keys = "";
    var alt = null;
    dt.childNodes.forEach(function (node) {
      if (node.nodeName === "KBD") keys += (keys && !/ $/.test(keys) ? "+" : "") + node.textContent;
      else if (node.nodeType === Node.TEXT_NODE && node.textContent.trim()) keys += node.textContent;
      else if (node.className === "alt") alt = node.textContent;
    });
    var caps = Array.prototype.map.call(dt.querySelectorAll("kbd"), function (k) {
      return k.getBoundingClientRect();
    });
    var keysBox = dt.getBoundingClientRect();
    var labelBox = dd.getBoundingClientRect();
    rows.push({
      section: section.querySelector("h2").textContent,
      keys: keys,
      alt: alt,
      label: dd.tagName === "DD" ? dd.textContent : null,
      labelAtLeft: Math.abs(labelBox.left - list.left) < 1,
      keysAtRight: Math.abs(keysBox.right - list.right) < 1 && keysBox.left > labelBox.right,
      sameRow: keysBox.top < labelBox.bottom && labelBox.top < keysBox.bottom,
      // Caps of mixed fonts sit a little apart; a wrapped one is a line lower.
      oneLine: caps.every(function (c) {
        var middle = (c.top + c.bottom) / 2;
        return middle > caps[0].top && middle < caps[0].bottom;
      }),
      capWidth: Math.min.apply(null, caps.map(function (c) { return c.width; })),
    });
  });
});
return rows;
"""


class ShortcutPage(unittest.TestCase):
    dark = False

    def setUp(self):
        self.page = harness.Page("shortcuts.html", harness.SHORTCUTS, api=False, clock=False, dark=self.dark)

    def tearDown(self):
        problems = self.page.problems()
        self.page.close()
        self.assertEqual(problems, [], "the page hit its security policy or threw")

    def colour(self, selector, prop):
        return self.page.js(f"return getComputedStyle(document.querySelector('{selector}'))['{prop}']")


class Content(ShortcutPage):
    def test_every_shortcut_is_one_row_label_left_keys_right(self):
        rows = self.page.js(ROWS_SCRIPT)
        self.assertEqual([(r["section"], r["keys"], r["alt"], r["label"]) for r in rows], ROWS)
        for row in rows:
            with self.subTest(label=row["label"]):
                self.assertTrue(row["labelAtLeft"])
                self.assertTrue(row["keysAtRight"])
                self.assertTrue(row["sameRow"])
                self.assertTrue(row["oneLine"])
                self.assertGreaterEqual(row["capWidth"], 22)

    def test_heading_and_sections(self):
        header = self.page.js(
            "return [document.title, document.querySelector('header h1').textContent,"
            " document.querySelector('header p').textContent]"
        )
        self.assertEqual(header, ["Keyboard Shortcuts", "Keyboard Shortcuts", "Quorvanta E-Invoice desktop shell"])
        titles = self.page.js(
            "return Array.prototype.map.call(document.querySelectorAll('main > section > h2'),"
            " function (h) { return getComputedStyle(h).textTransform + ' ' + h.textContent; })"
        )
        self.assertEqual(titles, ["uppercase Navigation", "uppercase View", "uppercase Window", "uppercase Help"])

    def test_has_no_script(self):
        self.assertEqual(self.page.js("return document.scripts.length"), 0)

    def test_scrolls_when_taller_than_the_window(self):
        scrolled = self.page.js(
            "var before = document.documentElement.scrollHeight > innerHeight;"
            "window.scrollTo(0, 100);"
            "return [before, window.scrollY, document.documentElement.scrollWidth <= innerWidth]"
        )
        self.assertEqual(scrolled, [True, 100, True])


class LightColours(ShortcutPage):
    def test_light_set(self):
        self.assertEqual(self.colour("body", "backgroundColor"), "rgb(246, 248, 252)")
        self.assertEqual(self.colour("section", "backgroundColor"), "rgb(255, 255, 255)")
        self.assertEqual(self.colour("kbd", "backgroundColor"), "rgb(241, 245, 249)")
        self.assertEqual(self.colour("kbd", "borderBottomColor"), "rgb(203, 213, 225)")
        self.assertEqual(self.colour("dd", "color"), "rgb(15, 23, 42)")


class DarkColours(ShortcutPage):
    dark = True

    def test_dark_set(self):
        self.assertEqual(self.colour("body", "backgroundColor"), "rgb(11, 18, 32)")
        self.assertEqual(self.colour("section", "backgroundColor"), "rgb(16, 26, 51)")
        self.assertEqual(self.colour("kbd", "backgroundColor"), "rgb(30, 41, 59)")
        self.assertEqual(self.colour("kbd", "borderBottomColor"), "rgb(51, 65, 85)")
        self.assertEqual(self.colour("dd", "color"), "rgb(230, 237, 247)")


if __name__ == "__main__":
    harness.main()
