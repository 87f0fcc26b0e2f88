#!/usr/bin/env python3
"""Checks the rules of the source tree that the compiler cannot see, before the tests run.

  - Layers: a folder's code includes only its own folder and the folders below it (LAYERS). One include
    root lets any header compile anywhere, so this is where the direction is kept.
  - Widgets: widget headers only in ui/ folders, platform/prompt_ui and app; message, input and file
    dialogs only in platform/prompt_ui (every question goes through the prompt layer).
  - Build files: one library per folder, its sources sorted; no logic library links Qt6::Widgets.
  - Format: every C++ file as the committed .clang-format writes it.

Run from anywhere: python3 scripts/check-structure.py [--no-format]. Exits 1 and names every breach.
"""
import glob
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What each folder of src/ may include (folders under src/, matched by the longest prefix). The order of
# the program: platform <- db <- core <- transfer <- publisher <- publication <- app. The suite's reusable
# controls that no screen of this program hosts sit apart under suitecontrols/: lookup and codesearch on
# platform, db and core; activitybar on platform only. A ui/ folder may include what its logic
# folder may, and the ui/ folders of those.
PLATFORM_UTIL = ["platform/util"]
LAYERS = {
    "platform/util": PLATFORM_UTIL,
    "platform/prompt": ["platform/prompt"] + PLATFORM_UTIL,
    "platform/prompt_ui": ["platform/prompt_ui", "platform/prompt"] + PLATFORM_UTIL,
    "platform/korvex": ["platform/korvex", "platform/prompt"] + PLATFORM_UTIL,
    "platform/curl": ["platform/curl"] + PLATFORM_UTIL,
    "platform/recordset": ["platform/recordset"] + PLATFORM_UTIL,
    "platform/scheduler": ["platform/scheduler"] + PLATFORM_UTIL,
    "db": ["db", "platform"],
    "core": ["core", "db", "platform"],
    "transfer": ["transfer", "core", "db", "platform"],
    "publisher": ["publisher", "transfer", "core", "db", "platform"],
    "publication": ["publication", "publisher", "transfer", "core", "db", "platform"],
    "suitecontrols/lookup": ["suitecontrols/lookup", "core", "db", "platform"],
    "suitecontrols/codesearch": ["suitecontrols/codesearch", "core", "db", "platform"],
    "suitecontrols/activitybar": ["suitecontrols/activitybar", "platform"],
    "app": None,  # the executable joins everything
}
TOP_FOLDERS = sorted({key.split("/")[0] for key in LAYERS})

# The support library of the tests sits on the platform. Fixtures that tests of higher layers share live
# beside it as headers only, built into no library: each sits on the layer named here, and only tests that
# link that layer include it.
SUPPORT_HEADERS = {
    "tests/support/GDbOnSqlite.h": "db",
    "tests/support/UploadFixture.h": "publisher",
}

# Where widgets may be built, and where the prompt layer's own dialogs may.
WIDGET_PLACES = [re.compile(r"^src/([^/]+/)*ui/"), re.compile(r"^src/platform/prompt_ui/"), re.compile(r"^src/app/")]
PROMPT_DIALOGS = {"QMessageBox", "QInputDialog", "QFileDialog"}
PROMPT_PLACES = [re.compile(r"^src/platform/prompt_ui/")]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CXX = (".h", ".hpp", ".cpp", ".cc")


def widget_headers():
    """The class headers of QtWidgets, read from the installed Qt (a fixed list when it is not found)."""
    names = set()
    for folder in glob.glob("/usr/include/*/qt6/QtWidgets") + glob.glob("/usr/include/qt6/QtWidgets"):
        names.update(n for n in os.listdir(folder) if n[:1] == "Q" and "." not in n)
    if not names:
        names = {"QWidget", "QDialog", "QMessageBox", "QInputDialog", "QFileDialog", "QApplication", "QLabel",
                 "QPushButton", "QMainWindow", "QLineEdit", "QComboBox", "QCheckBox", "QListWidget", "QTableWidget",
                 "QTreeWidget", "QProgressBar", "QLayout", "QVBoxLayout", "QHBoxLayout", "QGridLayout", "QFrame",
                 "QGroupBox", "QTabWidget", "QStatusBar", "QMenu", "QToolButton", "QScrollArea", "QSpinBox"}
    names.add("QtWidgets")
    return names


def tracked_files():
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        files = [f for f in out.decode().split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = [os.path.relpath(os.path.join(d, f), ROOT) for d, _, fs in os.walk(ROOT) for f in fs]
    return sorted(f for f in files if os.path.exists(os.path.join(ROOT, f)))


def layer_of(path):
    """The LAYERS key and whether widgets may be built, for a file; (None, True) for files not checked."""
    parts = path.split("/")
    if parts[0] in ("bench", "tools"):
        return "app", True
    if parts[0] == "tests":
        if len(parts) < 3 or parts[1] in ("integration", "tools"):
            return "app", True  # tests that join libraries of different branches live in tests/integration
        if parts[1] == "support":
            return SUPPORT_HEADERS.get(path, "platform"), True
        folder = "/".join(parts[1:-1])
    elif parts[0] == "src":
        folder = "/".join(parts[1:-1])
    else:
        return None, True
    folder = re.sub(r"(^|/)ui(/|$)", r"\1", folder).rstrip("/")  # ui/ folders sit on their logic folder
    best = None
    for key in LAYERS:
        if (folder == key or folder.startswith(key + "/")) and (best is None or len(key) > len(best)):
            best = key
    if best is None and folder.split("/")[0] == "platform":
        best = "platform"
    return best or folder, parts[0] == "tests"


def allowed(layer, target):
    if layer == "app":
        return True
    if layer == "platform":
        return target.startswith("platform/")
    prefixes = LAYERS.get(layer)
    if prefixes is None:
        return True
    return any(target == p or target.startswith(p + "/") for p in prefixes)


def check_includes(files, problems):
    widgets = widget_headers()
    for path in files:
        if not path.endswith(CXX):
            continue
        layer, in_tests = layer_of(path)
        if layer is None:
            continue
        if layer not in LAYERS and layer != "platform":
            problems.append(f"{path}: the folder '{layer}' is not in the layer table of scripts/check-structure.py")
            continue
        may_build_widgets = in_tests or any(p.match(path) for p in WIDGET_PLACES) or not path.startswith("src/")
        may_ask = in_tests or any(p.match(path) for p in PROMPT_PLACES) or not path.startswith("src/")
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.groups()
                where = f"{path}:{number}"
                if quote == '"' and name.split("/")[0] in TOP_FOLDERS and "/" in name:
                    if not allowed(layer, name):
                        problems.append(f"{where}: '{layer}' may not include \"{name}\" (a higher or sibling layer)")
                    if ("/ui/" in name or name.startswith("platform/prompt_ui/")) and not may_build_widgets:
                        problems.append(f"{where}: \"{name}\" is a widget library's header; logic code reaches "
                                        "forms through an interface")
                if quote == "<":
                    base = name.split("/")[0] if name.startswith("QtWidgets") else name
                    cls = name.split("/")[-1] if name.startswith("QtWidgets/") else name
                    if base in widgets or cls in widgets:
                        if not may_build_widgets:
                            problems.append(f"{where}: <{name}> builds widgets; they belong in a ui/ folder")
                        elif cls in PROMPT_DIALOGS and not may_ask:
                            problems.append(f"{where}: <{name}>: messages and dialogs go through the prompt layer")


def cmake_sources(text, command):
    """The source lists of every `command(` call in a CMakeLists text (generator expressions left out)."""
    out = []
    for m in re.finditer(command + r"\(([^)]*)\)", text):
        words = re.sub(r"#.*", "", m.group(1)).split()
        out.append((words[0] if words else "", [w for w in words if re.search(r"\.(cpp|h)$", w)]))
    return out


def check_cmake(files, problems):
    for path in files:
        if not (path.startswith("src/") and path.endswith("CMakeLists.txt")):
            continue
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = f.read()
        libraries = cmake_sources(text, "add_library")
        if len(libraries) > 1:
            problems.append(f"{path}: one library per folder ({', '.join(n for n, _ in libraries)})")
        for name, sources in libraries + cmake_sources(text, "add_executable"):
            if sources != sorted(sources):
                problems.append(f"{path}: the sources of {name} are not sorted")
        folder = path[len("src/"):-len("CMakeLists.txt")]
        widget_place = any(p.match("src/" + folder) for p in WIDGET_PLACES)
        if "Qt6::Widgets" in text and not widget_place:
            problems.append(f"{path}: a logic library links Qt6::Widgets")


def check_format(files, problems):
    exe = shutil.which("clang-format")
    if not exe:
        problems.append("clang-format is not installed (scripts/install.sh installs it)")
        return
    sources = [f for f in files if f.endswith(CXX)]
    for start in range(0, len(sources), 200):
        batch = sources[start:start + 200]
        run = subprocess.run([exe, "--dry-run", "--Werror", "--style=file"] + batch, cwd=ROOT, capture_output=True,
                             text=True)
        if run.returncode != 0:
            drifted = sorted(set(re.findall(r"^([^:\n]+\.(?:h|hpp|cpp|cc)):\d+:\d+: (?:error|warning)", run.stderr,
                                            re.M)))
            for name in drifted or batch:
                problems.append(f"{name}: not formatted (clang-format -i {name})")


def main():
    files = tracked_files()
    problems = []
    check_includes(files, problems)
    check_cmake(files, problems)
    if "--no-format" not in sys.argv:
        check_format(files, problems)
    if problems:
        print("structure: %d problem(s):" % len(problems), file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    print("structure: layers, widgets, build files and format are in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
