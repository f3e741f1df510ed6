#pragma once

#include <QString>

// Every text the user sees, in one place.
namespace Strings {

inline QString AppTitle() { return QStringLiteral("Zintar"); }
inline QString AlreadyRunning() { return QStringLiteral("Zintar가 이미 실행중입니다."); }

// About box.
inline QString AboutCaption() { return QStringLiteral("Zintar 정보"); }
inline QString AboutVersion() { return QStringLiteral("Zintar, 버전 1.0"); }
inline QString AboutCopyright() { return QStringLiteral("Copyright (C) 2026"); }
inline QString AboutOk() { return QStringLiteral("확인"); }

// Menu of the main frame. "\t" separates the text from its shortcut.
inline QString MenuFile() { return QStringLiteral("파일(&F)"); }
inline QString MenuExit() { return QStringLiteral("끝내기(&X)"); }
inline QString MenuEdit() { return QStringLiteral("편집(&E)"); }
inline QString MenuUndo() { return QStringLiteral("실행 취소(&U)\tCtrl+Z"); }
inline QString MenuCut() { return QStringLiteral("잘라내기(&T)\tCtrl+X"); }
inline QString MenuCopy() { return QStringLiteral("복사(&C)\tCtrl+C"); }
inline QString MenuPaste() { return QStringLiteral("붙여넣기(&P)\tCtrl+V"); }
inline QString MenuHelp() { return QStringLiteral("도움말(&H)"); }
inline QString MenuAbout() { return QStringLiteral("Pelloq.PC 정보(&A)..."); }

// Starting a program at a page's request. The updater's text names the
// default updater whatever file the page asked for.
inline QString UpdaterMissing()
{
    return QStringLiteral("Kadru.exe 파일을 찾을수 없습니다.\nZintar를 재설치 해 주세요.!");
}
inline QString LaunchError(quint32 nErrorCode)
{
    return QStringLiteral("프로그램 실행 에러 !!.\r\n0x%1").arg(nErrorCode, 0, 16);
}

// Tray icon.
inline QString TrayTip() { return QStringLiteral("Zintar"); }
inline QString TrayOpen() { return QStringLiteral("열기"); }
inline QString TrayPause() { return QStringLiteral("알림 멈춤"); }
inline QString TrayPauseHour() { return QStringLiteral("1시간"); }
inline QString TrayPauseMorning() { return QStringLiteral("내일 아침까지"); }
inline QString TrayResume() { return QStringLiteral("알림 다시 받기"); }
inline QString TrayHide() { return QStringLiteral("숨기기"); }
inline QString TrayExit() { return QStringLiteral("종료"); }
inline QString ConfirmExit() { return QStringLiteral("Zintar를 종료하시겠습니까?"); }
// The label of a notification's click: what the click does.
inline QString NotificationOpen() { return QStringLiteral("열기"); }

// The push connection's state and the pause of alarms, on the tray icon.
inline QString ServerDown() { return QStringLiteral("서버에 연결되어 있지 않습니다"); }
inline QString ServerBack() { return QStringLiteral("서버에 다시 연결되었습니다"); }
inline QString NextAttemptAt(const QString& strTime) { return QStringLiteral("다음 연결 시도: %1").arg(strTime); }
inline QString PausedUntil(const QString& strTime) { return QStringLiteral("알림 멈춤: %1까지").arg(strTime); }
inline QString PausedByDesktop() { return QStringLiteral("알림 멈춤: 방해 금지 모드"); }
inline QString HeldWhilePaused(int nCount) { return QStringLiteral("멈춘 동안 알림 %1개").arg(nCount); }

// What pages may ask of the program: downloads, permissions, printing.
inline QString DownloadSaveCaption() { return QStringLiteral("다운로드 저장"); }
inline QString DownloadFinished(const QString& strName) { return QStringLiteral("다운로드 완료: %1").arg(strName); }
inline QString DownloadFailed(const QString& strName, const QString& strReason)
{
    return QStringLiteral("다운로드 실패: %1 (%2)").arg(strName, strReason);
}
inline QString DownloadFileError() { return QStringLiteral("파일을 저장할 수 없습니다"); }
inline QString DownloadNetworkError() { return QStringLiteral("네트워크 오류"); }
inline QString DownloadServerError() { return QStringLiteral("서버 오류"); }
inline QString DownloadManyAtOnce() { return QStringLiteral("이 페이지가 파일 여러 개를 한꺼번에 받으려고 합니다"); }
inline QString DownloadProgress(int nCount, int nPercent)
{
    return QStringLiteral("다운로드 %1개: %2%").arg(nCount).arg(nPercent);
}
inline QString PermissionQuestion(const QString& strOrigin, const QString& strFeature)
{
    return QStringLiteral("%1 페이지가 %2 사용을 요청합니다.\n허용하시겠습니까?").arg(strOrigin, strFeature);
}
inline QString PermissionAllow() { return QStringLiteral("허용"); }
inline QString PermissionDeny() { return QStringLiteral("거부"); }
inline QString FeatureNotifications() { return QStringLiteral("알림"); }
inline QString FeatureGeolocation() { return QStringLiteral("위치 정보"); }
inline QString FeatureMicrophone() { return QStringLiteral("마이크"); }
inline QString FeatureCamera() { return QStringLiteral("카메라"); }
inline QString FeatureCameraAndMicrophone() { return QStringLiteral("카메라와 마이크"); }
inline QString FeatureMouseLock() { return QStringLiteral("마우스 잠금"); }
inline QString FeatureScreen() { return QStringLiteral("화면 공유"); }
inline QString FeatureScreenAndSound() { return QStringLiteral("화면과 소리 공유"); }
inline QString PrintFailed() { return QStringLiteral("인쇄하지 못했습니다."); }

// Command line.
inline QString UsageText()
{
    return QStringLiteral(
        "사용법: zintar [--start-url URL] [--tray] [--check]\n"
        "\n"
        "  --start-url URL  서비스 시작 페이지 주소 (설정 StartUrl 대신 사용)\n"
        "  --tray           창을 트레이에 두고 시작합니다 (트레이가 없으면 창을 보입니다)\n"
        "  --check          설치 상태와 시작 페이지 응답을 점검하고 끝냅니다\n"
        "                   (시작 페이지가 응답하면 종료 상태 0, 아니면 1)\n"
        "  --help           이 도움말을 보입니다\n"
        "  --version        버전을 보입니다\n");
}
// zintar --check: the labels of its report and their values.
inline QString CheckEngine() { return QStringLiteral("웹 엔진"); }
inline QString CheckSandbox() { return QStringLiteral("브라우저 샌드박스"); }
inline QString CheckSandboxOn() { return QStringLiteral("켜짐"); }
inline QString CheckSandboxOff(bool bRoot)
{
    return bRoot ? QStringLiteral("꺼짐 (root로 실행)") : QStringLiteral("꺼짐");
}
inline QString CheckDisplay() { return QStringLiteral("화면 플랫폼"); }
inline QString CheckTray() { return QStringLiteral("트레이"); }
inline QString CheckNotifications() { return QStringLiteral("알림 서비스"); }
inline QString CheckInputMethod() { return QStringLiteral("입력기"); }
inline QString CheckHangul() { return QStringLiteral("한글 엔진"); }
inline QString CheckProxy() { return QStringLiteral("프록시"); }
inline QString CheckSettings() { return QStringLiteral("설정 파일"); }
inline QString CheckWritable() { return QStringLiteral("쓰기 가능"); }
inline QString CheckNotWritable() { return QStringLiteral("쓸 수 없음"); }
inline QString CheckSpelling() { return QStringLiteral("맞춤법 검사"); }
inline QString CheckSpellingOff() { return QStringLiteral("꺼짐"); }
inline QString CheckNoDictionary(const QString& strLanguage) { return QStringLiteral("%1 (사전 없음)").arg(strLanguage); }
inline QString CheckAlarmSound() { return QStringLiteral("알림 소리"); }
inline QString CheckNoSoundModule(const QString& strPath, const QString& strWhy)
{
    return QStringLiteral("소리 없음 (%1: %2)").arg(strPath, strWhy);
}
inline QString CheckStartPage() { return QStringLiteral("시작 페이지"); }
inline QString CheckNoAnswer(int nSeconds) { return QStringLiteral("%1초 안에 응답 없음").arg(nSeconds); }
inline QString CheckNoStartPage() { return QStringLiteral("설정되지 않음 (StartUrl)"); }
inline QString CheckAutoStart() { return QStringLiteral("자동 시작"); }
inline QString CheckAutoStartOn(const QString& strPath) { return QStringLiteral("켜짐 (%1)").arg(strPath); }
inline QString CheckAutoStartOff() { return QStringLiteral("꺼짐"); }
inline QString CheckYes() { return QStringLiteral("있음"); }
inline QString CheckNo() { return QStringLiteral("없음"); }
inline QString CheckNone() { return QStringLiteral("없음"); }

inline QString UnknownOption(const QString& option)
{
    return QStringLiteral("알 수 없는 옵션: %1\n").arg(option);
}
inline QString MissingValue(const QString& option)
{
    return QStringLiteral("옵션 %1 뒤에 값이 없습니다.\n").arg(option);
}
// strSource names where the address came from (the option or the setting).
inline QString BadStartUrl(const QString& strSource, const QString& strUrl)
{
    return QStringLiteral("%1의 시작 주소가 올바르지 않습니다: \"%2\"\n"
                          "http:// 또는 https://로 시작하는 전체 주소를 써 주세요.\n")
        .arg(strSource, strUrl);
}
// Said on standard error when there is no window system to show windows on
// (there is nothing to show a message box on either).
inline QString NoXServerOnWayland()
{
    return QStringLiteral("Zintar를 시작할 수 없습니다: 이 Wayland 세션에는 연결할 수 있는 X 서버(XWayland)가 없습니다.\n"
                          "Zintar는 창을 제자리에 놓기 위해 X 서버가 필요합니다. XWayland(패키지 xwayland)를 설치하거나\n"
                          "데스크톱 설정에서 켠 다음 다시 시작해 주세요.\n");
}
inline QString NoDisplay()
{
    return QStringLiteral("Zintar를 시작할 수 없습니다: 창을 보여 줄 화면이 없습니다(DISPLAY가 설정되지 않았습니다).\n"
                          "데스크톱 세션 안에서 시작해 주세요.\n");
}
inline QString XServerUnreachable(const QString& strDisplay)
{
    return QStringLiteral("Zintar를 시작할 수 없습니다: X 서버 %1에 연결할 수 없습니다.\n").arg(strDisplay);
}

inline QString StartUrlFromCommandLine() { return QStringLiteral("명령줄 옵션 --start-url"); }
inline QString StartUrlFromSettings(const QString& strFile)
{
    return QStringLiteral("설정 파일 %1 (Settings/StartUrl)").arg(strFile);
}

// The notice a window shows in place of a page it cannot show. %1 is the
// service's host.
inline QString NoticeTitle() { return QStringLiteral("페이지를 열 수 없습니다"); }
// The main window at a first start, while no start page is set.
inline QString NoStartPageTitle() { return QStringLiteral("서비스 주소가 설정되지 않았습니다"); }
inline QString NoStartPage(const QString& strUserFile, const QString& strSystemFile)
{
    return QStringLiteral("서비스의 시작 페이지 주소를 설정 파일 %1의 [Settings] 그룹에 StartUrl 키로 "
                          "적은 뒤 Zintar를 다시 시작하십시오. 모든 사용자에게는 %2에 적습니다.")
        .arg(strUserFile, strSystemFile);
}
inline QString NoStartPageExample() { return QStringLiteral("[Settings]\nStartUrl=https://service.example/"); }
inline QString NoticeRefused(const QString& strHost)
{
    return QStringLiteral("%1 서버가 연결을 받지 않습니다. 서비스가 아직 시작되지 않았거나 잠시 멈춘 것 같습니다.")
        .arg(strHost);
}
inline QString NoticeNameNotResolved(const QString& strHost)
{
    return QStringLiteral("%1 주소를 찾을 수 없습니다. 네트워크 연결과 주소를 확인해 주세요.").arg(strHost);
}
inline QString NoticeUnreachable(const QString& strHost)
{
    return QStringLiteral("%1 서버에 닿을 수 없습니다. 네트워크 연결을 확인해 주세요.").arg(strHost);
}
inline QString NoticeTimedOut(const QString& strHost)
{
    return QStringLiteral("%1 서버가 제시간에 응답하지 않습니다.").arg(strHost);
}
inline QString NoticeOffline() { return QStringLiteral("이 컴퓨터가 네트워크에 연결되어 있지 않습니다."); }
inline QString NoticeTls(const QString& strHost)
{
    return QStringLiteral("%1 서버와 안전한 연결(TLS)을 맺을 수 없습니다. 인증서에 문제가 있습니다.").arg(strHost);
}
inline QString NoticeOther(const QString& strHost)
{
    return QStringLiteral("%1 서버에서 페이지를 받아 오지 못했습니다.").arg(strHost);
}
inline QString NoticeRendererGone(const QString& strHost)
{
    return QStringLiteral("%1 페이지를 보여 주는 프로세스가 연달아 멈췄습니다.").arg(strHost);
}
inline QString NoticeRetryIn(int nSeconds)
{
    return QStringLiteral("%1초 뒤에 저절로 다시 시도합니다.").arg(nSeconds);
}
inline QString NoticeRetrying() { return QStringLiteral("다시 시도하는 중입니다…"); }
inline QString NoticeRetry() { return QStringLiteral("다시 시도"); }
inline QString NoticeHide() { return QStringLiteral("숨기기"); }
inline QString NoticeClose() { return QStringLiteral("닫기"); }

// The find bar of a window (Ctrl+F).
inline QString FindPlaceholder() { return QStringLiteral("찾을 내용"); }
inline QString FindPrevious() { return QStringLiteral("이전"); }
inline QString FindNext() { return QStringLiteral("다음"); }
inline QString FindClose() { return QStringLiteral("닫기"); }
inline QString FindCount(int nActive, int nMatches)
{
    return QStringLiteral("%1/%2개").arg(nActive).arg(nMatches);
}
inline QString FindNothing() { return QStringLiteral("없음"); }

// A window a page opened on another site.
inline QString OpenInBrowser() { return QStringLiteral("브라우저에서 열기"); }
inline QString ForeignWindowTitle(const QString& strHost, const QString& strTitle)
{
    return strTitle.isEmpty() ? strHost : QStringLiteral("%1 — %2").arg(strHost, strTitle);
}

// The menu of a page (right click, the menu key, Shift+F10).
inline QString ContextCut() { return QStringLiteral("잘라내기"); }
inline QString ContextCopy() { return QStringLiteral("복사"); }
inline QString ContextPaste() { return QStringLiteral("붙여넣기"); }
inline QString ContextSelectAll() { return QStringLiteral("모두 선택"); }
inline QString ContextCopyLink() { return QStringLiteral("링크 주소 복사"); }
inline QString ContextCopyImage() { return QStringLiteral("이미지 복사"); }
inline QString ContextSaveImage() { return QStringLiteral("이미지 저장"); }
inline QString ContextAddToDictionary() { return QStringLiteral("사전에 추가"); }
inline QString ContextNoSuggestions() { return QStringLiteral("추천 단어 없음"); }

} // namespace Strings
