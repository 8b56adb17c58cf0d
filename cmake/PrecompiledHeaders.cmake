# Precompiled Qt headers: most of a clean build is the compiler reading the same Qt headers again
# for every file. One header set serves the application's libraries and everything that links
# them; the local backend, which has no widgets, has its own. Only the build gets faster: every
# file still includes what it uses.
option(QV_PRECOMPILE_HEADERS "Precompile the Qt headers" ON)
if(NOT QV_PRECOMPILE_HEADERS)
    return()
endif()

set(QV_PCH_CORE <QByteArray> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList>
    <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QDir> <QFile> <QDateTime>
    <functional> <memory> <optional>)
set(QV_PCH_GUI <QWidget> <QLabel> <QPushButton> <QLineEdit> <QPainter> <QImage> <QPixmap>
    <QNetworkAccessManager> <QNetworkReply>)

target_precompile_headers(qv_platform PRIVATE ${QV_PCH_CORE} ${QV_PCH_GUI})
foreach(target qv_app quorvantel)
    target_precompile_headers(${target} REUSE_FROM qv_platform)
endforeach()

if(TARGET qv_local_backend)
    target_precompile_headers(qv_local_backend PRIVATE ${QV_PCH_CORE} <QHttpServerRequest>
        <QHttpServerResponder> <QWebSocket>)
    if(TARGET quorvantel-local-backend)
        target_precompile_headers(quorvantel-local-backend REUSE_FROM qv_local_backend)
    endif()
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
    foreach(target fuzz_answer fuzz_records fuzz_nearby_merge fuzz_form_body fuzz_multipart_body fuzz_vcard
            fuzz_backend_form)
        target_precompile_headers(${target} REUSE_FROM qv_platform)
    endforeach()
endif()
