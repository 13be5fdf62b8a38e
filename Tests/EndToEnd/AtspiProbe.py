#!/usr/bin/python3
# What a screen reader meets in an application, read over AT-SPI with libatspi (the client library
# Orca uses). Commands come on standard input, one per line; each is answered with one line of JSON.
#
#   tree PID     every element of the application with that process id, in tree order:
#                {"depth", "role", "name", "description", "states", "actions", "value", "editable"}
#   listen [PID] from now on, keep the events a screen reader listens for (those Orca asks for: focus,
#                selection, states, names, values, children, text, windows, announcements); with the
#                process id of a running application, once that application sends them; answers
#                {"ready": true}
#   events       the events kept since the last call, in the order they came: {"type", "detail",
#                "role", "name", "data" (the event's text, as an announcement carries, else null),
#                "time" (when it came, in milliseconds on the monotonic clock)}
#   press PID ROLE|NAME
#                does the first action of the first showing element with that role and name, as a
#                screen reader's user does on it; answers {"pressed": true or false}
#   focus PID ROLE|NAME
#                puts the keyboard on the first showing element with that role and name, as a screen
#                reader's command to focus it does; answers {"focused": true or false}
#   quit
import json
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The names libatspi 2.46 offers for actions are the ones it marks as going.
warnings.simplefilter("ignore", DeprecationWarning)

MAXIMUM_DEPTH = 64
events = []
# What Orca's default script listens for: an application sends only the events someone asked for.
SCREEN_READER_EVENTS = (
    "focus:", "object:announcement", "object:active-descendant-changed", "object:attributes-changed",
    "object:children-changed:add", "object:children-changed:remove", "object:column-reordered",
    "object:property-change:accessible-description", "object:property-change:accessible-name",
    "object:property-change:accessible-value", "object:row-reordered", "object:selection-changed",
    "object:state-changed:active", "object:state-changed:busy", "object:state-changed:checked",
    "object:state-changed:expanded", "object:state-changed:focused", "object:state-changed:indeterminate",
    "object:state-changed:invalid-entry", "object:state-changed:pressed", "object:state-changed:selected",
    "object:state-changed:sensitive", "object:state-changed:showing", "object:text-attributes-changed",
    "object:text-caret-moved", "object:text-changed:delete", "object:text-changed:insert",
    "object:text-selection-changed", "object:value-changed", "window:activate", "window:create",
    "window:deactivate", "window:destroy",
)


def state_names(accessible):
    states = accessible.get_state_set()
    names = []
    for state in states.get_states():
        names.append(state.value_nick)
    return names


def action_names(accessible, interfaces):
    if "Action" not in interfaces:
        return []
    return [Atspi.Action.get_action_name(accessible, index) for index in range(Atspi.Action.get_n_actions(accessible))]


def value_of(accessible, interfaces):
    if "Value" not in interfaces:
        return None
    return Atspi.Value.get_current_value(accessible)


def walk(accessible, depth, nodes):
    if accessible is None or depth > MAXIMUM_DEPTH:
        return
    try:
        role = accessible.get_role_name()
        interfaces = accessible.get_interfaces()
        node = {
            "depth": depth,
            "role": role,
            "name": accessible.get_name() or "",
            "description": accessible.get_description() or "",
            "states": state_names(accessible),
            "actions": action_names(accessible, interfaces),
            "value": value_of(accessible, interfaces),
            "editable": "EditableText" in interfaces,
        }
        count = accessible.get_child_count()
    except GLib.Error as error:
        nodes.append({"depth": depth, "error": str(error)})
        return
    nodes.append(node)
    for index in range(count):
        walk(accessible.get_child_at_index(index), depth + 1, nodes)


def application(process_id):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == process_id:
            return app
    return None


def tree(process_id):
    app = application(process_id)
    if app is None:
        return {"error": "no application with process id %d" % process_id}
    # Read afresh every time: the tree is compared before and after a key.
    app.clear_cache()
    app.set_cache_mask(Atspi.Cache.NONE)
    nodes = []
    for index in range(app.get_child_count()):
        walk(app.get_child_at_index(index), 0, nodes)
    return {"nodes": nodes}


def find(accessible, role, name, depth=0):
    if accessible is None or depth > MAXIMUM_DEPTH:
        return None
    if "showing" not in state_names(accessible):
        return None
    if accessible.get_role_name() == role and (accessible.get_name() or "") == name:
        return accessible
    for index in range(accessible.get_child_count()):
        found = find(accessible.get_child_at_index(index), role, name, depth + 1)
        if found is not None:
            return found
    return None


def find_in(process_id, role, name):
    app = application(process_id)
    if app is None:
        return None
    app.clear_cache()
    app.set_cache_mask(Atspi.Cache.NONE)
    for index in range(app.get_child_count()):
        found = find(app.get_child_at_index(index), role, name)
        if found is not None:
            return found
    return None


def press(process_id, role, name):
    found = find_in(process_id, role, name)
    if found is not None and "Action" in found.get_interfaces():
        return {"pressed": Atspi.Action.do_action(found, 0)}
    return {"pressed": False}


def focus(process_id, role, name):
    found = find_in(process_id, role, name)
    if found is None or "Component" not in found.get_interfaces():
        return {"focused": False}
    return {"focused": Atspi.Component.grab_focus(found)}


def on_event(event):
    # Taken first: reading the source below asks the application.
    time_ms = time.monotonic() * 1000
    try:
        source = event.source
        role = source.get_role_name() if source is not None else ""
        name = (source.get_name() or "") if source is not None else ""
    except GLib.Error:
        role, name = "", ""
    data = event.any_data if isinstance(event.any_data, str) else None
    events.append({"type": event.type, "detail": event.detail1, "role": role, "name": name, "data": data,
                   "time": time_ms})


listener = Atspi.EventListener.new(on_event)


def answer(payload):
    sys.stdout.write(json.dumps(payload) + "\n")
    sys.stdout.flush()


def on_command(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    command = words[0] if words else ""
    if command == "tree" and len(words) == 2:
        answer(tree(int(words[1])))
    elif command in ("press", "focus") and len(words) >= 3:
        role, _, name = line.split(None, 2)[2].rstrip("\n").partition("|")
        answer((press if command == "press" else focus)(int(words[1]), role, name))
    elif command == "listen" and len(words) <= 2:
        for kind in SCREEN_READER_EVENTS:
            listener.register(kind)
        # An application learns of the listeners from the registry's signals, which reach it before
        # a question asked after them: once it has answered one, it sends what was asked for.
        if len(words) == 2:
            app = application(int(words[1]))
            if app is not None:
                app.clear_cache()
                app.get_child_count()
        answer({"ready": True})
    elif command == "events":
        answer({"events": events[:]})
        events.clear()
    elif command == "quit":
        answer({"bye": True})
        loop.quit()
        return False
    else:
        answer({"error": "unknown command: " + line.strip()})
    return True


Atspi.init()
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_command)
answer({"started": True})
loop.run()
