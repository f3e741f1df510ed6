#!/usr/bin/env python3
"""Which leaks of a sanitizer report check-reports.py counts: each case is one
report, cut down from real ones of the sanitized tests (the engine's stacks
keep their offsets, our frames their files), and whether it must count."""

import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_reports", os.path.join(HERE, "check-reports.py"))
check_reports = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_reports)

ROOTS = ["/src/zintar/", "/src/zintar/build-asan/"]
LIBRARIES = ["libQt6WebEngineCore.so.6"]
ENGINE = "/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6"
CORE = "/lib/x86_64-linux-gnu/libQt6Core.so.6"

ALLOCATOR = "    #0 0x7fc1668b94c8 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95\n"
OUR_LOAD = ("    #7 0x5615be0cf1cb in BrowserView::LoadUrl(QUrl const&) /src/zintar/src/web/BrowserView.cpp:92\n"
            "    #8 0x5615be0c2933 in WebProfile::CreateChildBrowser(QWidget*, QString const&, int, int, int, int) "
            "/src/zintar/src/web/WebProfile.cpp:95\n"
            "    #9 0x5615be038b5b in QtPrivate::QSlotObject<void (PageWindow::*)(), QtPrivate::List<>, void>::impl"
            "(int, QtPrivate::QSlotObjectBase*, QObject*, void**, bool*) (/src/zintar/build-asan/PageFloodTest+0x548b5b)\n"
            "    #10 0x7fc15bd82a52 in QApplicationPrivate::notify_helper(QObject*, QEvent*) "
            "(/lib/x86_64-linux-gnu/libQt6Widgets.so.6+0x182a52)\n")
# A page's first load starts the page process; the engine adds its message
# filters to it from its own (stripped) code.
ENGINE_UNDER_LOAD = ("    #1 0x7fc15dd7c341  (%s+0xb7c341)\n"
                     "    #2 0x7fc15f6ec5ec  (%s+0x24ec5ec)\n"
                     "    #3 0x7fc15f888ea7  (%s+0x2688ea7)\n"
                     "    #4 0x7fc15de196f7 in QtWebEngineCore::WebContentsAdapter::initialize(content::SiteInstance*) (%s+0xc196f7)\n"
                     "    #5 0x7fc15de1fd34 in QtWebEngineCore::WebContentsAdapter::load(QWebEngineHttpRequest const&) (%s+0xc1fd34)\n"
                     "    #6 0x7fc15de20f0f in QtWebEngineCore::WebContentsAdapter::load(QUrl const&) (%s+0xc20f0f)\n"
                     ) % ((ENGINE,) * 6)


def report(*leaks):
    text = "=================================================================\n"
    text += "==PageFloodTest==4803==ERROR: LeakSanitizer: detected memory leaks\n\n"
    for kind, stack in leaks:
        text += "%s leak of 136 byte(s) in 1 object(s) allocated from:\n%s\n" % (kind, ALLOCATOR + stack)
    return text + "SUMMARY: AddressSanitizer: 136 byte(s) leaked in 1 allocation(s).\n"


CASES = [
    # (what, report, counts)
    ("the engine's own block, made under a load of ours",
     report(("Direct", ENGINE_UNDER_LOAD + OUR_LOAD), ("Indirect", ENGINE_UNDER_LOAD + OUR_LOAD)), False),
    ("the engine's block in its own task, no frame of ours",
     report(("Direct", "    #1 0x7fa5223c14b8  (%s+0x41c14b8)\n    #2 0x7fa51baa71f4 in start_thread "
                       "nptl/pthread_create.c:442\n" % ENGINE)), False),
    ("our own new",
     report(("Direct", "    #1 0x5615be0cf100 in PageWindow::OpenPage() /src/zintar/src/browser/PageWindow.cpp:115\n"
             + OUR_LOAD)), True),
    ("Qt Core's block for a call of ours",
     report(("Direct", "    #1 0x7fc15ad00000 in QArrayData::allocate(QArrayData**, long long, long long, long long, "
                       "QArrayData::AllocationOption) (%s+0x100000)\n" % CORE + OUR_LOAD)), True),
    ("a block of the engine's exported function, called by us",
     report(("Direct", "    #1 0x7fc15de20f10 in QWebEngineScript::QWebEngineScript() (%s+0xc30000)\n" % ENGINE
             + OUR_LOAD)), True),
    ("our block in a callback from the engine",
     report(("Direct", "    #1 0x5615be0cf100 in PageRecovery::OnRenderProcessTerminated() "
                       "/src/zintar/src/browser/PageRecovery.cpp:40\n" + ENGINE_UNDER_LOAD + OUR_LOAD)), True),
    ("the engine's stripped code, then Qt Core, then ours",
     report(("Direct", "    #1 0x7fc15dd7c341  (%s+0xb7c341)\n" % ENGINE
             + "    #2 0x7fc15ad74ac1  (%s+0x174ac1)\n" % CORE + OUR_LOAD)), True),
    ("a leak of Qt Core alone",
     report(("Direct", "    #1 0x7fc15ad74ac1  (%s+0x174ac1)\n" % CORE)), True),
    ("an error, not a leak",
     "==4803==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n", True),
]


class CheckReportsTest(unittest.TestCase):
    def test_cases(self):
        for what, text, counts in CASES:
            with self.subTest(what):
                counted = check_reports.check_text(text, ROOTS, LIBRARIES)
                self.assertEqual(bool(counted), counts, "\n".join(counted) or text)

    def test_every_leak_of_a_report_is_judged(self):
        # The engine's block beside one of ours: the report counts, for ours.
        text = report(("Direct", ENGINE_UNDER_LOAD + OUR_LOAD),
                      ("Direct", "    #1 0x5615be0cf100 in PageWindow::OpenPage() "
                                 "/src/zintar/src/browser/PageWindow.cpp:115\n" + OUR_LOAD))
        counted = check_reports.check_text(text, ROOTS, LIBRARIES)
        self.assertEqual(len(counted), 1)
        self.assertIn("PageWindow::OpenPage", counted[0])


if __name__ == "__main__":
    unittest.main()
