// The Zintar object of every frame of every page, injected into the page's
// own script world when the document is created. Zintar.isPC() answers
// everywhere. Zintar.jsPacket(str, callback) hands a packet text to the
// program and returns at once; the callback is never called (answers come
// through the page's JSRecv). Only string values count: anything else is
// carried as the empty text, and an empty packet text sends nothing.
//
// The web channel to the program, and the queue that bounds what a page may
// send through it, live in a script world of the bridge's own
// (zintar-bridge.js), which the page's scripts cannot reach: the two share
// only the document. A top frame's call crosses to the bridge as an event on
// its window. A sub-frame has no bridge of its own: it posts its calls to the
// top frame, whose bridge takes them with the origin the browser gives the
// message, so the program can tell a foreign frame from the service's own.
// A page script that sends either itself meets the same queue and bound.
//
// Each crossing into the bridge's world copies what it carries and costs
// more than a call: the first call of a turn of the page's script crosses at
// once, the turn's further ones together, CALLS_PER_CROSSING at a time and
// the rest when the turn ends.
//
// This text runs inside a function, so the page's own names stay untouched.

var CALL_KEY = "zintar.jsPacket";  // the event's type, and the relayed message's key
var isTop = window === window.top;
var CALLS_PER_CROSSING = 256;
// Taken now, before any of the page's scripts could replace them.
var CallEvent = window.CustomEvent;
var dispatchToBridge = window.dispatchEvent.bind(window);
var atEndOfTurn = window.queueMicrotask.bind(window);

if (!window.Zintar)
    window.Zintar = {};

function stringValue(value) {
    return typeof value === "string" ? value : "";
}

var send;
if (isTop) {
    var crossing = [];    // texts of this turn's calls that have not crossed yet
    var inTurn = false;   // a call was made in this turn

    var cross = function () {
        if (crossing.length === 0)
            return;
        var texts = crossing;
        crossing = [];
        dispatchToBridge(new CallEvent(CALL_KEY, { detail: texts }));
    };

    var endTurn = function () {
        inTurn = false;
        cross();
    };

    // The callback goes no further: it is never called, and the program has no use for it.
    send = function (text) {
        crossing.push(text);
        if (!inTurn) {
            inTurn = true;
            atEndOfTurn(endTurn);
            cross();
        } else if (crossing.length >= CALLS_PER_CROSSING) {
            cross();
        }
    };
} else {
    send = function (text, callback) {
        var message = {};
        message[CALL_KEY] = [text, callback];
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
