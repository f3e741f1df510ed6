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
    var bridge = null;
    var waiting = [];  // calls made before the channel is up, in call order
    var connecting = false;

    var connect = function () {
        if (connecting || !(window.qt && window.qt.webChannelTransport))
            return;
        connecting = true;
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
            bridge = channel.objects.zintar;
            if (!bridge) {
                waiting = null;  // a window without a bridge: its calls go nowhere
                return;
            }
            for (var i = 0; i < waiting.length; ++i)
                waiting[i]();
            waiting = null;
        });
    };

    var whenConnected = function (call) {
        if (bridge)
            call();
        else if (waiting) {
            waiting.push(call);
            connect();
        }
    };

    send = function (text, callback) {
        whenConnected(function () { bridge.jsPacket(text, callback); });
    };

    window.addEventListener("message", function (event) {
        var data = event.data;
        if (!data || typeof data !== "object" || !Array.isArray(data[RELAY_KEY]))
            return;
        event.stopImmediatePropagation();
        var text = stringValue(data[RELAY_KEY][0]);
        var callback = stringValue(data[RELAY_KEY][1]);
        var origin = event.origin;
        if (text !== "")
            whenConnected(function () { bridge.jsPacketFromFrame(origin, text, callback); });
    }, true);

    connect();
    if (!connecting) {
        document.addEventListener("DOMContentLoaded", function () {
            connect();
            if (!connecting)
                waiting = null;  // no channel in this window: nothing to keep calls for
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
