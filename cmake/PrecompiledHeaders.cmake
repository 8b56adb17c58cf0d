# Precompiled Qt headers: most of a clean build is the compiler reading the same Qt headers again
# for every file. One header set serves the application's libraries and everything that links
# them; the local backend, which has no widgets, has its own. Only the build gets faster: every
# file still includes what it uses. A compiler cache (CMAKE_CXX_COMPILER_LAUNCHER) serves
# repeated builds better and cannot cache files built with a precompiled header, so with one the
# default is off.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(QV_PRECOMPILE_HEADERS_DEFAULT OFF)
else()
    set(QV_PRECOMPILE_HEADERS_DEFAULT ON)
endif()
option(QV_PRECOMPILE_HEADERS "Precompile the Qt headers" ${QV_PRECOMPILE_HEADERS_DEFAULT})
if(NOT QV_PRECOMPILE_HEADERS)
    return()
endif()

set(QV_PCH_CORE <QByteArray> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QDir> <QFile> <QDateTime>
    <functional> <memory> <optional>)
set(QV_PCH_GUI <QWidget> <QLabel> <QPushButton> <QLineEdit> <QPainter> <QImage> <QPixmap>
    <QNetworkAccessManager> <QNetworkReply>)

# A target can take another's precompiled header only when it defines every macro that one was
# built with, so the header is made where the defines stop growing: the platform layer (which alone
# has the keychain's D-Bus define), the core layer (whose defines every layer above shares), the
# local backend and the test library.
target_precompile_headers(qv_platform PRIVATE ${QV_PCH_CORE} ${QV_PCH_GUI})
target_precompile_headers(qv_core PRIVATE ${QV_PCH_CORE} ${QV_PCH_GUI})
foreach(target qv_services qv_account qv_cards qv_home qv_connections qv_app quorvantel)
    target_precompile_headers(${target} REUSE_FROM qv_core)
endforeach()

if(TARGET qv_local_backend)
    target_precompile_headers(qv_local_backend PRIVATE ${QV_PCH_CORE} <QHttpServerRequest>
        <QHttpServerResponder> <QWebSocket>)
endif()

# The suites share one more set with the test library.
target_precompile_headers(qv_test_support PRIVATE ${QV_PCH_CORE} ${QV_PCH_GUI} <QTest> <QSignalSpy>)
get_property(QV_SUITES DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
foreach(target ${QV_SUITES})
    if(target MATCHES "^tst_")
        target_precompile_headers(${target} REUSE_FROM qv_test_support)
    endif()
endforeach()

if(QV_BUILD_FUZZERS)
    foreach(target fuzz_answer fuzz_records fuzz_nearby_merge fuzz_form_body fuzz_multipart_body fuzz_backend_form)
        target_precompile_headers(${target} REUSE_FROM qv_core)
    endforeach()
endif()
