// The bridge of a page's top frame to the program, injected when the
// document is created into a script world of its own: the page's scripts
// cannot see its web channel, its queue or anything else of it. They reach
// it only through the document both worlds share, as the page's Zintar
// object does (zintar-object.js): the top frame's calls come as an event on
// its window, a sub-frame's as a message to the top frame. Every call, from
// whichever road, goes through the one queue below and its bound.
//
// This text runs inside a function whose first lines are qwebchannel.js.

var CALL_KEY = "zintar.jsPacket";  // the same as the Zintar object's

function stringValue(value) {
    return typeof value === "string" ? value : "";
}

// Calls go to the program a window at a time: at most MAX_IN_FLIGHT that
// it has not answered yet. A page that calls faster than the program can
// pass its packets on (a loop of a million calls) would otherwise pile
// every call up in the browser, where each waits its turn on the thread
// that also serves every other window. The rest wait here, in call order,
// up to MAX_QUEUED_CHARS of text; calls past that are dropped, and the
// program is told how many, once the burst is over.
var MAX_IN_FLIGHT = 256;
var MAX_QUEUED_CHARS = 4 * 1024 * 1024;

var bridge = null;
var noBridge = false;  // a window without a bridge: its calls go nowhere
var connecting = false;
var queue = [];        // [origin or null for this frame, text, callback], oldest from queueHead
var queueHead = 0;
var queuedChars = 0;
var inFlight = 0;
var dropped = 0;       // calls dropped since the program was last told

var answered = function () {
    --inFlight;
    pump();
};

var pump = function () {
    while (bridge && inFlight < MAX_IN_FLIGHT && queueHead < queue.length) {
        var call = queue[queueHead];
        queue[queueHead++] = undefined;
        queuedChars -= call[1].length;
        ++inFlight;
        if (call[0] === null)
            bridge.jsPacket(call[1], call[2], answered);
        else
            bridge.jsPacketFromFrame(call[0], call[1], call[2], answered);
    }
    if (queueHead === queue.length) {
        queue = [];
        queueHead = 0;
    }
};

var tellDropped = function () {
    if (!bridge || dropped === 0)
        return;
    bridge.jsPacketsDropped(dropped, function () {});
    dropped = 0;
};

var enqueue = function (origin, text, callback) {
    if (noBridge)
        return;
    if (queuedChars + text.length > MAX_QUEUED_CHARS) {
        // Told after the burst, when the page's script lets go.
        if (dropped++ === 0)
            setTimeout(tellDropped, 0);
        return;
    }
    queue.push([origin, text, callback]);
    queuedChars += text.length;
    if (!bridge)
        connect();
    pump();
};

var connect = function () {
    if (connecting || !(window.qt && window.qt.webChannelTransport))
        return;
    connecting = true;
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
        bridge = channel.objects.zintar || null;
        if (!bridge) {
            noBridge = true;
            queue = [];
            queueHead = 0;
            queuedChars = 0;
            return;
        }
        pump();
        tellDropped();
    });
};

// The top frame's own calls, the texts of one or more at a time, from its
// Zintar object or from any script of the page that sends the same event:
// the page's calls, whatever the event says. Taken before the page's own
// listeners, which never see it.
window.addEventListener(CALL_KEY, function (event) {
    event.stopImmediatePropagation();
    var texts = event.detail;
    if (!Array.isArray(texts))
        return;
    for (var i = 0; i < texts.length; ++i) {
        var text = stringValue(texts[i]);
        if (text !== "")
            enqueue(null, text, "");
    }
}, true);

// A sub-frame's calls, with the origin that the browser gives its message.
window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data !== "object" || !Array.isArray(data[CALL_KEY]))
        return;
    event.stopImmediatePropagation();
    var text = stringValue(data[CALL_KEY][0]);
    if (text !== "")
        enqueue(event.origin, text, stringValue(data[CALL_KEY][1]));
}, true);

connect();
if (!connecting) {
    document.addEventListener("DOMContentLoaded", function () {
        connect();
        if (!connecting) {
            // No channel in this window: nothing to keep calls for.
            noBridge = true;
            queue = [];
            queueHead = 0;
            queuedChars = 0;
        }
    });
}
