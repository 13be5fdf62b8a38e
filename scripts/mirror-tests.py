#!/usr/bin/env python3
"""Makes Tests/OrriloApp and Tests/OrriloPlatform mirror Sources/, and writes their CMake lists.

Usage: mirror-tests.py [ROOT] [--dry-run]      (ROOT defaults to the current directory)

Re-runnable: files already in a mirrored folder stay; files in the old work-named folders
(Editor, EditorText, EditorViews, Island, IslandControls, Onboarding, Shell, UserTexts) or loose
in Tests/OrriloApp or Tests/OrriloPlatform are moved by TABLE, else by the rules below. Every
CMakeLists.txt below Tests/OrriloApp and Tests/OrriloPlatform is then written anew.

Rules for a test file not in TABLE:
  1. a source header named like the test (FooTests.cpp, FooX11Tests.cpp, FooOnX11Tests.cpp -> Foo.h);
  2. else the first project include whose name starts the test's name, or the first project include;
  the test goes to the mirror of that header's folder. Editor core folders (Model, Geometry, Text,
  Rendering, Export, Document, Logging, State, Commands, Interaction) mirror to
  Tests/OrriloApp/Editor/<folder> whether the source is still under UI/Editor or already moved out.
Rules for a fixture (any other file) not in TABLE: it goes to the deepest folder shared by the
  tests that include it (X.cpp follows X.h); kept in place when nothing includes it.

Executables: one per room (Tests/OrriloApp/<Top>, Tests/OrriloApp/UI/<Area>, Tests/OrriloPlatform/<Room>),
each with its sub-folders, split by run profile (X display, resource lock). A file's profile comes
from PROFILE, else from the old CMake list that named it, else from its name (X11 -> x11).
"""
import os
import re
import subprocess
import sys

ARGS = [a for a in sys.argv[1:] if not a.startswith('--')]
ROOT = os.path.abspath(ARGS[0] if ARGS else '.')
DRY = '--dry-run' in sys.argv
TESTS = os.path.join(ROOT, 'Tests')
SOURCES = os.path.join(ROOT, 'Sources')
TREES = ('OrriloApp', 'OrriloPlatform')
LEGACY = {'OrriloApp/' + d for d in
          ('Editor', 'EditorText', 'EditorViews', 'Island', 'IslandControls', 'Onboarding', 'Shell', 'UserTexts')}
LEGACY |= {'OrriloApp', 'OrriloPlatform'}
EDITOR_CORE = ('Model', 'Geometry', 'Text', 'Rendering', 'Export', 'Document', 'Logging', 'State', 'Commands',
               'Interaction')

# File name -> destination folder below Tests/ (None: remove; its job is done by a shared file).
TABLE = {
    # Loose app tests
    'AnalyticsTrackerTests.cpp': 'OrriloApp/Services',
    'AppDelegateLaunchTests.cpp': 'OrriloApp/App',
    'AppIdentityTests.cpp': 'OrriloApp/Utilities',
    'AppPathsTests.cpp': 'OrriloApp/Utilities',
    'AppSettingsTests.cpp': 'OrriloApp/Models',
    'CaptureAndHotKeyTests.cpp': 'OrriloApp/App',
    'DragAndQuickLookTests.cpp': 'OrriloApp/Services',
    'FirstRunExperienceTests.cpp': 'OrriloApp/Services',
    'InstallationIdentityTests.cpp': 'OrriloApp/Utilities',
    'KeychainStoreTests.cpp': 'OrriloApp/Services',
    'LibraryFixture.h': 'OrriloApp/Services',
    'NewScreenshotIntakeTests.cpp': 'OrriloApp/App',
    'ReleaseTestHooksTests.cpp': 'OrriloApp/App',
    'ScreenshotDetectionTests.cpp': 'OrriloApp/Services',
    'ScreenshotSelectionTests.cpp': 'OrriloApp/Services',
    'ScreenshotStoreFileActionTests.cpp': 'OrriloApp/Services',
    'ScreenshotStoreTests.cpp': 'OrriloApp/Services',
    'ScreenshotThumbnailPreferenceTests.cpp': 'OrriloApp/Services',
    'ScreenshotWatcherTests.cpp': 'OrriloApp/Services',
    # Editor core
    'AnnotationClipboardTests.cpp': 'OrriloApp/Editor/Commands',
    'CropCommandTests.cpp': 'OrriloApp/Editor/Commands',
    'EditorKeyboardShortcutTests.cpp': 'OrriloApp/Editor/Commands',
    'EditorFileSafetyTests.cpp': 'OrriloApp/Editor/Document',
    'EditorExportTests.cpp': 'OrriloApp/Editor/Export',
    'EditorGeometryTests.cpp': 'OrriloApp/Editor/Geometry',
    'AnnotationMoveResizeTests.cpp': 'OrriloApp/Editor/Interaction',
    'CanvasZoomTests.cpp': 'OrriloApp/Editor/Interaction',
    'DrawingGestureTests.cpp': 'OrriloApp/Editor/Interaction',
    'EditorGestureFixture.cpp': 'OrriloApp/Editor/Interaction',
    'EditorGestureFixture.h': 'OrriloApp/Editor/Interaction',
    'EditorSelectionTests.cpp': 'OrriloApp/Editor/Interaction',
    'InlineTextEditingTests.cpp': 'OrriloApp/Editor/Interaction',
    'TextMoveSessionTests.cpp': 'OrriloApp/Editor/Interaction',
    'EditorInteractionLoggerTests.cpp': 'OrriloApp/Editor/Logging',
    'EditorModelTests.cpp': 'OrriloApp/Editor/Model',
    'EditorRenderingTests.cpp': 'OrriloApp/Editor/Rendering',
    'EditorChangeHandlerTests.cpp': 'OrriloApp/Editor/State',
    'EditorHistoryTests.cpp': 'OrriloApp/Editor/State',
    'EditorTextTests.cpp': 'OrriloApp/Editor/Text',
    'EditorTestContext.cpp': 'OrriloApp/Editor',
    'EditorTestContext.h': 'OrriloApp/Editor',
    # Editor windows, input and views
    'EditorAppearanceTests.cpp': 'OrriloApp/UI/Editor',
    'EditorOnX11Tests.cpp': 'OrriloApp/UI/Editor',
    'ScreenshotEditorManagerTests.cpp': 'OrriloApp/UI/Editor',
    'EditorWindowInputTests.cpp': 'OrriloApp/UI/Editor/Input',
    'EditorViewFixture.cpp': 'OrriloApp/UI/Editor/Views',
    'EditorViewFixture.h': 'OrriloApp/UI/Editor/Views',
    'EditorWindowLayoutTests.cpp': 'OrriloApp/UI/Editor/Views',
    'TextViewsFixture.cpp': 'OrriloApp/UI/Editor/Views',
    'TextViewsFixture.h': 'OrriloApp/UI/Editor/Views',
    'CanvasExportAgreementTests.cpp': 'OrriloApp/UI/Editor/Views/Canvas',
    'EditorCanvasTests.cpp': 'OrriloApp/UI/Editor/Views/Canvas',
    'EditorRenderTests.cpp': 'OrriloApp/UI/Editor/Views/Canvas',
    'BackgroundInspectorTests.cpp': 'OrriloApp/UI/Editor/Views/Inspector',
    'FloatingTextBarTests.cpp': 'OrriloApp/UI/Editor/Views/TextBar',
    'InlineTextBridgeTests.cpp': 'OrriloApp/UI/Editor/Views/TextEditing',
    'InlineTextEditorTests.cpp': 'OrriloApp/UI/Editor/Views/TextEditing',
    'TextEditingWindowTests.cpp': 'OrriloApp/UI/Editor/Views/TextEditing',
    'EditorStyleControlTests.cpp': 'OrriloApp/UI/Editor/Views/Toolbar',
    'EditorToolbarTests.cpp': 'OrriloApp/UI/Editor/Views/Toolbar',
    'ActionGroupTests.cpp': 'OrriloApp/UI/Editor/Views/Toolbar/Actions',
    'RenamePopoverTests.cpp': 'OrriloApp/UI/Editor/Views/Toolbar/Actions',
    # Island
    'IslandCompositingTests.cpp': 'OrriloApp/UI/Island',
    'IslandContentFixture.h': 'OrriloApp/UI/Island',
    'IslandContentRulesTests.cpp': 'OrriloApp/UI/Island',
    'IslandContentTests.cpp': 'OrriloApp/UI/Island',
    'IslandFixture.h': 'OrriloApp/UI/Island',
    'IslandItemDragTests.cpp': 'OrriloApp/UI/Island',
    'IslandKeyboardTests.cpp': 'OrriloApp/UI/Island',
    'IslandOverlayControllerTests.cpp': 'OrriloApp/UI/Island',
    'IslandRenderTests.cpp': 'OrriloApp/UI/Island',
    'IslandRulesTests.cpp': 'OrriloApp/UI/Island',
    'PointerDriver.h': 'OrriloApp/UI/Island',
    'IslandControlsRenderTests.cpp': 'OrriloApp/UI/Island/Controls',
    'PointerCursorTests.cpp': 'OrriloApp/UI/Island/Controls',
    'ThumbnailStripTests.cpp': 'OrriloApp/UI/Island/Strip',
    'ToolbarButtonTests.cpp': 'OrriloApp/UI/Island/Toolbar',
    'ToolbarRowTests.cpp': 'OrriloApp/UI/Island/Toolbar',
    # Onboarding
    'OnboardingCoordinatorTests.cpp': 'OrriloApp/App',
    'OnboardingLaunchTests.cpp': 'OrriloApp/App',
    'OnboardingWindowTests.cpp': 'OrriloApp/App',
    'OnboardingX11Display.cpp': None,
    'DemoLoopFrameTests.cpp': 'OrriloApp/UI/Onboarding',
    'OnboardingCardTests.cpp': 'OrriloApp/UI/Onboarding',
    'OnboardingRenderTests.cpp': 'OrriloApp/UI/Onboarding',
    'OnboardingViewStateTests.cpp': 'OrriloApp/UI/Onboarding',
    'OnboardingViewTests.cpp': 'OrriloApp/UI/Onboarding',
    'RenderFolder.cpp': 'OrriloApp/UI/Onboarding',
    'RenderFolder.h': 'OrriloApp/UI/Onboarding',
    # Shell
    'ApplicationsInstallPromptTests.cpp': 'OrriloApp/App',
    'EditorEntryTests.cpp': 'OrriloApp/App',
    'StatusBarControllerTests.cpp': 'OrriloApp/App',
    'StatusBarFixture.h': 'OrriloApp/App',
    'UpdaterControllerTests.cpp': 'OrriloApp/Services',
    'BrandIconTests.cpp': 'OrriloApp/UI/Common',
    'RenderOutput.h': 'OrriloApp/UI/Common',
    'TooltipTests.cpp': 'OrriloApp/UI/Common',
    'TrayIconTests.cpp': 'OrriloApp/UI/Common',
    'ActionPopoverDropTests.cpp': 'OrriloApp/UI/StatusBar',
    'SettingsPopoverOnX11Tests.cpp': 'OrriloApp/UI/StatusBar',
    'SettingsPopoverTests.cpp': 'OrriloApp/UI/StatusBar',
    # The words shown across the application's windows
    'ShownTexts.cpp': 'OrriloApp/UI',
    'ShownTexts.h': 'OrriloApp/UI',
    'UserTextsTests.cpp': 'OrriloApp/UI',
    # Platform
    'AppearanceTests.cpp': 'OrriloPlatform/Desktop',
    'DistributedNotificationCenterTests.cpp': 'OrriloPlatform/Desktop',
    'GlobalHotKeyTests.cpp': 'OrriloPlatform/Desktop',
    'GlobalHotKeyX11Tests.cpp': 'OrriloPlatform/Desktop',
    'InteractiveCaptureTests.cpp': 'OrriloPlatform/Desktop',
    'LoginItemTests.cpp': 'OrriloPlatform/Desktop',
    'PasteboardTests.cpp': 'OrriloPlatform/Desktop',
    'PasteboardX11Tests.cpp': 'OrriloPlatform/Desktop',
    'ScreensTests.cpp': 'OrriloPlatform/Desktop',
    'ScreenshotKeyBindingsTests.cpp': 'OrriloPlatform/Desktop',
    'ScreenshotSaveLocationTests.cpp': 'OrriloPlatform/Desktop',
    'ScreenshotToolFileNamesTests.cpp': 'OrriloPlatform/Desktop',
    'UrlRecorder.h': 'OrriloPlatform/Desktop',
    'WorkspaceTests.cpp': 'OrriloPlatform/Desktop',
    'FileCopyTests.cpp': 'OrriloPlatform/Files',
    'FileEventStreamTests.cpp': 'OrriloPlatform/Files',
    'RegularFileTests.cpp': 'OrriloPlatform/Files',
    'ScreenCaptureMetadataTests.cpp': 'OrriloPlatform/Files',
    'TrashTests.cpp': 'OrriloPlatform/Files',
    'ImageLoaderTests.cpp': 'OrriloPlatform/Imaging',
    'PngTextChunksTests.cpp': 'OrriloPlatform/Imaging',
    'DispatchQueueTests.cpp': 'OrriloPlatform/Runtime',
    'JSONEncoderTests.cpp': 'OrriloPlatform/Runtime',
    'BookmarkTests.cpp': 'OrriloPlatform/Storage',
    'DconfDatabaseTests.cpp': 'OrriloPlatform/Storage',
    'KeychainTests.cpp': 'OrriloPlatform/Storage',
    'MainBundleTests.cpp': 'OrriloPlatform/Storage',
    'PropertyListSerializationTests.cpp': 'OrriloPlatform/Storage',
    'UserDefaultsTests.cpp': 'OrriloPlatform/Storage',
    'FloatingPanelX11Tests.cpp': 'OrriloPlatform/Windows',
    'PopoverTests.cpp': 'OrriloPlatform/Windows',
    'QuickLookPanelTests.cpp': 'OrriloPlatform/Windows',
    'SharePickerTests.cpp': 'OrriloPlatform/Windows',
    'SoftwareUpdaterTests.cpp': 'OrriloPlatform/Windows',
    'StatusItemTrayTests.cpp': 'OrriloPlatform/Windows',
    # Runs the executable on the session's X display: shared by every X11 executable.
    'X11Display.cpp': 'Common',
}

# How an executable runs: on the session's X display or offscreen, and which resource lock it holds.
PROFILES = {
    'plain': ('', False, None),
    'x11': ('X11', True, 'session-display'),
    'display': ('Display', True, None),
    'clipboard': ('Clipboard', True, 'clipboard'),
    'file-manager': ('FileManager', False, 'file-manager'),
}
PROFILE = {
    'EditorOnX11Tests.cpp': 'x11',
    'IslandCompositingTests.cpp': 'x11',
    'SettingsPopoverOnX11Tests.cpp': 'x11',
    'FloatingPanelX11Tests.cpp': 'x11',
    'GlobalHotKeyX11Tests.cpp': 'x11',
    'StatusItemTrayTests.cpp': 'x11',
    'OnboardingWindowTests.cpp': 'display',
    'ClipboardManagerX11Tests.cpp': 'clipboard',
    'PasteboardX11Tests.cpp': 'clipboard',
    'WorkspaceTests.cpp': 'file-manager',
}
X11_DISPLAY = 'Common/X11Display.cpp'


def rel(path):
    return os.path.relpath(path, TESTS).replace(os.sep, '/')


def git(*args):
    if DRY:
        print('git', *args)
    else:
        subprocess.check_call(['git', *args], cwd=ROOT)


def is_test(name):
    return name.endswith('Tests.cpp')


def is_mirror_folder(folder):
    """A folder below Tests/ that mirrors a source folder (and is not an old work-named one)."""
    if folder in LEGACY and folder != 'OrriloApp/Editor':
        return False
    parts = folder.split('/')
    if parts[0] == 'OrriloApp' and len(parts) >= 3 and parts[1] == 'Editor' and parts[2] in EDITOR_CORE:
        return True
    return os.path.isdir(os.path.join(SOURCES, folder)) and folder not in LEGACY


def mirror_of_source(source_rel):
    """Sources-relative header path -> Tests-relative folder."""
    parts = source_rel.split('/')[:-1]
    if parts[:1] == ['OrriloApp'] and parts[1:3] and parts[1] == 'UI' and len(parts) > 3 and parts[2] == 'Editor' \
            and parts[3] in EDITOR_CORE:
        parts = ['OrriloApp', 'Editor'] + parts[3:]
    if parts[:1] == ['OrriloPlatform']:
        parts = parts[:2]
    return '/'.join(parts)


def resolve_include(inc):
    for base in ('OrriloApp/', ''):
        candidate = os.path.join(SOURCES, base + inc)
        if os.path.isfile(candidate):
            return base + inc
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return INCLUDE.findall(f.read())


def source_headers():
    found = {}
    for dirpath, _, files in os.walk(SOURCES):
        for f in files:
            if f.endswith('.h'):
                found.setdefault(f, os.path.relpath(os.path.join(dirpath, f), SOURCES).replace(os.sep, '/'))
    return found


def words(name):
    return set(re.findall(r'[A-Z]+(?![a-z])|[A-Z][a-z]*|[a-z]+|\d+', name))


def rule_destination(path, headers):
    name = os.path.basename(path)
    core = re.sub(r'(OnX11|X11)?Tests\.cpp$', '', name)
    if core + '.h' in headers:
        return mirror_of_source(headers[core + '.h'])
    tree = rel(path).split('/')[0]
    score = {}
    for inc in includes(path):
        stem = os.path.splitext(os.path.basename(inc))[0]
        r = resolve_include(inc)
        if r:
            folder = mirror_of_source(r)
            weight = 1 + 3 * len(words(core) & words(stem))
        elif TABLE.get(os.path.basename(inc)):
            folder, weight = TABLE[os.path.basename(inc)], 2
        else:
            continue
        if folder.split('/')[0] == tree:
            score[folder] = score.get(folder, 0) + weight
    if not score:
        return None
    return max(score, key=lambda f: (score[f], f.count('/')))


def old_profiles():
    """File name -> profile, read from the CMake lists as they stand (old or written by this script)."""
    found = {}
    block = re.compile(r'orrilo_add_test_executable\(\s*(\S+)(.*?)\)', re.S)
    for tree in TREES:
        for dirpath, _, files in os.walk(os.path.join(TESTS, tree)):
            if 'CMakeLists.txt' not in files:
                continue
            text = open(os.path.join(dirpath, 'CMakeLists.txt'), encoding='utf-8', errors='replace').read()
            for m in block.finditer(text):
                words = m.group(2).split()
                x11 = any(w.endswith('X11Display.cpp') for w in words)
                lock = words[words.index('RESOURCE_LOCK') + 1] if 'RESOURCE_LOCK' in words else None
                profile = next((k for k, v in PROFILES.items() if v[1] == x11 and v[2] == lock), None)
                if profile is None:
                    print(f'warning: {m.group(1)} runs in a way no profile names (x11={x11}, lock={lock})')
                    continue
                for w in words:
                    if w.endswith('.cpp'):
                        found.setdefault(os.path.basename(w), profile)
            for line in text.splitlines():
                if re.match(r'\s*target_(link_libraries|compile_options|sources)|\s*add_dependencies', line):
                    print(f'warning: {rel(dirpath)}/CMakeLists.txt: {line.strip()} (not carried over)')
    return found


def collect():
    files = []
    for tree in TREES:
        for dirpath, _, names in os.walk(os.path.join(TESTS, tree)):
            for n in names:
                if n != 'CMakeLists.txt' and not n.endswith('.orig'):
                    files.append(os.path.join(dirpath, n))
    seen = {}
    for f in files:
        n = os.path.basename(f)
        if n in seen:
            sys.exit(f'two files named {n}: {rel(seen[n])} and {rel(f)}')
        seen[n] = f
    return seen


def plan_moves(files, headers):
    dest = {}
    for name, path in files.items():
        folder = os.path.dirname(rel(path))
        if name in TABLE and not ('--rules-only' in sys.argv and is_test(name)):
            dest[name] = TABLE[name]
        elif is_mirror_folder(folder):
            dest[name] = folder
        elif is_test(name):
            d = rule_destination(path, headers)
            if d is None:
                print(f'warning: no source found for {rel(path)}; left in place')
                d = folder
            dest[name] = d
    # Fixtures not in the table follow the tests that include them.
    changed = True
    while changed:
        changed = False
        for name, path in files.items():
            if name in dest or not name.endswith('.h'):
                continue
            users = [dest[n] for n, p in files.items() if n in dest and dest[n] and name in
                     [os.path.basename(i) for i in includes(p)]]
            if users:
                common = os.path.commonpath(users).replace(os.sep, '/')
                dest[name] = common
                changed = True
    for name, path in files.items():
        if name not in dest:
            stem = os.path.splitext(name)[0]
            dest[name] = dest.get(stem + '.h', os.path.dirname(rel(path)))
    return dest


def apply_moves(files, dest):
    moved = {}
    for name, path in sorted(files.items()):
        target = dest[name]
        if target is None:
            git('rm', '-q', rel_root(path))
            continue
        new = os.path.join(TESTS, target, name)
        if os.path.abspath(new) != os.path.abspath(path):
            if not DRY:
                os.makedirs(os.path.dirname(new), exist_ok=True)
            git('mv', rel_root(path), rel_root(new))
        moved[name] = new
    return moved


def rel_root(path):
    return os.path.relpath(path, ROOT)


def support_library_sources():
    text = open(os.path.join(TESTS, 'CMakeLists.txt'), encoding='utf-8').read()
    m = re.search(r'add_library\(OrriloTestSupport\s+STATIC(.*?)\)', text, re.S)
    return {os.path.basename(w) for w in m.group(1).split()} if m else set()


def local_headers():
    found = {}
    for top in TREES + ('Common', 'EndToEnd'):
        for dirpath, _, names in os.walk(os.path.join(TESTS, top)):
            for n in names:
                if n.endswith('.h'):
                    found.setdefault(n, os.path.join(dirpath, n))
    return found


def closure(start, headers, library):
    """Extra sources and include folders a test file needs: the local headers it reaches and their .cpp files."""
    sources, folders, seen = set(), set(), set()
    todo = list(start)
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        for inc in includes(path):
            h = headers.get(os.path.basename(inc)) if '/' not in inc else None
            if not h:
                continue
            folder = os.path.dirname(rel(h))
            if folder != 'Common':
                folders.add(folder)
                if folder.split('/')[0] in TREES:
                    sources.add(h)
            todo.append(h)
            cpp = h[:-2] + '.cpp'
            if os.path.exists(cpp) and os.path.basename(cpp) not in library:
                sources.add(cpp)
                todo.append(cpp)
    return sources, folders


def unit_of(folder):
    parts = folder.split('/')
    if parts[0] == 'OrriloApp' and len(parts) >= 2 and parts[1] == 'UI':
        return '/'.join(parts[:3])
    return '/'.join(parts[:2])


def target_name(unit, profile):
    parts = unit.split('/')
    return parts[0] + ''.join(parts[1:]) + PROFILES[profile][0] + 'Tests'


def cmake_path(path, here):
    r = os.path.relpath(path, os.path.join(TESTS, here)).replace(os.sep, '/')
    if r.startswith('../'):
        return '${PROJECT_SOURCE_DIR}/Tests/' + rel(path)
    return r


DESCRIBE = {
    'plain': '',
    'x11': 'On the test session\'s X display (offscreen without one), one test at a time: key grabs, the\n'
           '# pointer, the keyboard focus, the tray and the compositing manager there are shared.',
    'display': 'On the test session\'s X display (offscreen without one).',
    'clipboard': 'The test session\'s X clipboard, read by other processes: one test at a time.',
    'file-manager': 'A file manager\'s name on the test session\'s bus, owned by one test at a time.',
}


def write(path, text):
    if DRY:
        print(f'--- {rel(path)}\n{text}')
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def generate(moved, profiles):
    headers = local_headers()
    library = support_library_sources()
    groups = {}
    for name, path in moved.items():
        if not is_test(name):
            continue
        folder = os.path.dirname(rel(path))
        profile = PROFILE.get(name) or profiles.get(name) or ('x11' if 'X11' in name else 'plain')
        groups.setdefault(unit_of(folder), {}).setdefault(profile, []).append(path)
    # Old lists go; every list is written anew.
    for tree in TREES:
        for dirpath, _, names in os.walk(os.path.join(TESTS, tree)):
            if 'CMakeLists.txt' in names:
                p = os.path.join(dirpath, 'CMakeLists.txt')
                tracked = subprocess.run(['git', 'ls-files', '--error-unmatch', rel_root(p)], cwd=ROOT,
                                         capture_output=True).returncode == 0
                if tracked:
                    git('rm', '-q', '-f', rel_root(p))
                elif not DRY:
                    os.remove(p)
    children = {}
    for unit in groups:
        parts = unit.split('/')
        for i in range(1, len(parts)):
            children.setdefault('/'.join(parts[:i]), set()).add('/'.join(parts[:i + 1]))
    lists = {}
    for unit, by_profile in sorted(groups.items()):
        out = []
        for profile in sorted(by_profile, key=lambda p: list(PROFILES).index(p)):
            tests = sorted(by_profile[profile], key=rel)
            name = target_name(unit, profile)
            extra, folders = closure(tests, headers, library)
            if PROFILES[profile][1]:
                extra.add(os.path.join(TESTS, X11_DISPLAY))
            srcs = sorted({cmake_path(p, unit) for p in extra | set(tests)},
                          key=lambda s: (s.startswith('$'), s))
            if DESCRIBE[profile]:
                out.append('# ' + DESCRIBE[profile])
            out.append(f'orrilo_add_test_executable({name}')
            out += [f'  {s}' for s in srcs]
            if PROFILES[profile][2]:
                out.append(f'  RESOURCE_LOCK {PROFILES[profile][2]}')
            out.append(')')
            if folders:
                out.append(f'target_include_directories({name} PRIVATE')
                out += [f'  ${{PROJECT_SOURCE_DIR}}/Tests/{f}' for f in sorted(folders)]
                out.append(')')
            renders = unit.split('/', 1)[1].lower().replace('/', '-') if '/' in unit else unit.lower()
            out.append(f'target_compile_definitions({name} PRIVATE')
            out.append(f'  ORRILO_RENDER_DIR="${{CMAKE_BINARY_DIR}}/renders/{renders}"')
            out.append(f'  ORRILO_RENDERS_DIR="${{CMAKE_BINARY_DIR}}/renders/{renders}"')
            out.append('  ORRILO_TEST_SCRATCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")')
            out.append('')
        lists[unit] = out
    for parent in children:
        lists.setdefault(parent, [])
    for folder, out in lists.items():
        head = ['# The tests of this folder and of its sub-folders, which mirror Sources/: one executable per way',
                '# of running (offscreen, or on the session\'s X display holding a lock).', '']
        subs = [f'add_subdirectory({c.split("/")[-1]})' for c in sorted(children.get(folder, ()))]
        body = out + (subs if subs else [])
        while body and body[-1] == '':
            body.pop()
        write(os.path.join(TESTS, folder, 'CMakeLists.txt'), '\n'.join(head + body) + '\n')
        git('add', rel_root(os.path.join(TESTS, folder, 'CMakeLists.txt')))


def prune_empty():
    for tree in TREES:
        for dirpath, dirs, names in sorted(os.walk(os.path.join(TESTS, tree)), key=lambda t: -len(t[0])):
            if not os.listdir(dirpath):
                if not DRY:
                    os.rmdir(dirpath)


def main():
    headers = source_headers()
    files = collect()
    profiles = old_profiles()
    dest = plan_moves(files, headers)
    for name in sorted(files, key=lambda n: (str(dest[n]), n)):
        old = os.path.dirname(rel(files[name]))
        if dest[name] != old:
            print(f'{old}/{name} -> {dest[name]}')
    moved = apply_moves(files, dest)
    if DRY:
        return
    generate(moved, profiles)
    prune_empty()


if __name__ == '__main__':
    main()
