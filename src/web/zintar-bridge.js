// The bridge of a page's top frame to the program, injected when the
// document is created into a script world of its own: the page's scripts
// cannot see its channel, its queue or anything else of it. They reach it
// only through the document both worlds share, as the page's Zintar object
// does (zintar-object.js): the top frame's calls come as an event on its
// window, a sub-frame's as a message to the top frame. Every call, from
// whichever road, goes through the one queue below and its bound.
//
// The bridge talks to the program's object on the engine's web channel
// transport itself: it only ever calls three methods of one object by name,
// and needs neither the channel's description of that object nor a client
// that builds it. Such a client is a script several times this one's size,
// which each top frame would compile as its document is made and which the
// engine then keeps working on while the page is idle. Nothing here runs
// until the page makes its first call.
//
// This text runs inside a function, so its names stay out of the world's
// global ones.

var CALL_KEY = "zintar.jsPacket";  // the same as the Zintar object's
var OBJECT = "zintar";             // the name the program gives its object
var INVOKE_METHOD = 6;             // the channel's message types
var RESPONSE = 10;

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
//
// Calls in a row from the same frame travel together, one message of the
// channel for as many as may go: each message costs the page, the engine
// and the program far more than the text it carries.
var MAX_IN_FLIGHT = 256;
var MAX_QUEUED_CHARS = 4 * 1024 * 1024;

var transport = null;  // the engine's, once a call needs it
var noBridge = false;  // a window without a channel: its calls go nowhere
var answers = {};      // message id -> what its answer does
var nextId = 0;
var queue = [];        // [origin or null for this frame, text], oldest from queueHead
var queueHead = 0;
var queuedChars = 0;
var inFlight = 0;
var dropped = 0;       // calls dropped since the program was last told

var onMessage = function (message) {
    var data = message && message.data;
    if (typeof data === "string")
        data = JSON.parse(data);
    if (!data || data.type !== RESPONSE || !(data.id in answers))
        return;
    var answered = answers[data.id];
    delete answers[data.id];
    answered();
};

// The engine gives the transport to the bridge's world when the channel is
// set up, which may be after this script has run; a window whose page has
// no channel never gets one.
var findTransport = function () {
    if (transport || !(window.qt && window.qt.webChannelTransport))
        return transport;
    transport = window.qt.webChannelTransport;
    transport.onmessage = onMessage;
    return transport;
};

var invoke = function (method, args, answered) {
    var id = nextId++;
    answers[id] = answered;
    transport.send(JSON.stringify({ type: INVOKE_METHOD, object: OBJECT, method: method, args: args, id: id }));
};

var answeredFor = function (count) {
    return function () {
        inFlight -= count;
        pump();
    };
};

// The texts of the calls at the queue's head that came from origin, as
// many as may go now.
var takeFrom = function (origin) {
    var texts = [];
    while (inFlight + texts.length < MAX_IN_FLIGHT && queueHead < queue.length && queue[queueHead][0] === origin) {
        var text = queue[queueHead][1];
        queue[queueHead++] = undefined;
        queuedChars -= text.length;
        texts.push(text);
    }
    return texts;
};

var pump = function () {
    while (transport && inFlight < MAX_IN_FLIGHT && queueHead < queue.length) {
        var origin = queue[queueHead][0];
        var texts = takeFrom(origin);
        inFlight += texts.length;
        if (origin === null)
            invoke("jsPackets", [texts], answeredFor(texts.length));
        else
            invoke("jsPacketsFromFrame", [origin, texts], answeredFor(texts.length));
    }
    if (queueHead === queue.length) {
        queue = [];
        queueHead = 0;
    }
};

var tellDropped = function () {
    if (!transport || dropped === 0)
        return;
    invoke("jsPacketsDropped", [dropped], function () {});
    dropped = 0;
};

var enqueue = function (origin, text) {
    if (noBridge)
        return;
    if (queuedChars + text.length > MAX_QUEUED_CHARS) {
        // Told after the burst, when the page's script lets go.
        if (dropped++ === 0)
            setTimeout(tellDropped, 0);
        return;
    }
    queue.push([origin, text]);
    queuedChars += text.length;
};

// What came in one crossing goes on together: pumped after each call, a
// crossing's calls would leave one a message, and every answer would free
// room for one more.
var sendQueued = function () {
    if (findTransport())
        pump();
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
            enqueue(null, text);
    }
    sendQueued();
}, true);

// A sub-frame's calls, with the origin that the browser gives its message.
// The call's callback goes no further: it is never called.
window.addEventListener("message", function (event) {
    var data = event.data;
    if (!data || typeof data !== "object" || !Array.isArray(data[CALL_KEY]))
        return;
    event.stopImmediatePropagation();
    var text = stringValue(data[CALL_KEY][0]);
    if (text !== "") {
        enqueue(event.origin, text);
        sendQueued();
    }
}, true);

// Calls made before the engine gave the transport go once it has; a window
// that still has none when its document is parsed has no channel.
document.addEventListener("DOMContentLoaded", function () {
    if (findTransport()) {
        pump();
        tellDropped();
        return;
    }
    noBridge = true;
    queue = [];
    queueHead = 0;
    queuedChars = 0;
});
