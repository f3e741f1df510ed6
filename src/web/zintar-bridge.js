// The Zintar object of every frame of every page, injected when the document
// is created. Zintar.isPC() answers everywhere. Zintar.jsPacket(str, callback)
// hands a packet text to the program and returns at once; the callback is
// never called (answers come through the page's JSRecv). Only string values
// count: anything else is carried as the empty text, and an empty packet text
// sends nothing.
//
// The top frame talks to the program through its web channel. A sub-frame has
// no channel of its own: it posts its calls to the top frame, which passes
// them on with the origin the browser gives the message, so the program can
// tell a foreign frame from the service's own.
//
// This text runs inside a function whose first lines are qwebchannel.js, so
// QWebChannel is local and the page's own names stay untouched.

var RELAY_KEY = "zintar.jsPacket";
var isTop = window === window.top;

if (!window.Zintar)
    window.Zintar = {};

function stringValue(value) {
    return typeof value === "string" ? value : "";
}

var send;
if (isTop) {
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

    send = function (text, callback) {
        enqueue(null, text, callback);
    };

    window.addEventListener("message", function (event) {
        var data = event.data;
        if (!data || typeof data !== "object" || !Array.isArray(data[RELAY_KEY]))
            return;
        event.stopImmediatePropagation();
        var text = stringValue(data[RELAY_KEY][0]);
        var callback = stringValue(data[RELAY_KEY][1]);
        if (text !== "")
            enqueue(event.origin, text, callback);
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
} else {
    send = function (text, callback) {
        var message = {};
        message[RELAY_KEY] = [text, callback];
        window.top.postMessage(message, "*");
    };
}

window.Zintar.isPC = function () {
    return true;
};

window.Zintar.jsPacket = function (str, callback) {
    var text = stringValue(str);
    if (text !== "")
        send(text, stringValue(callback));
    return undefined;
};
