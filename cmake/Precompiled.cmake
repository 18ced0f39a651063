# Precompiled headers: most of a translation unit's compile time here is parsing Qt's headers,
# so every target shares one precompiled set of its kind instead. A kind only holds headers
# every target of that kind can reach, so the core never sees the widgets. Where a target's
# flags differ from its kind's, GCC falls back to reading the headers: slower, never wrong.
# Off with clang, which refuses a header built with other definitions instead.
include_guard(GLOBAL)

option(VELLISCA_PCH "Precompile the common Qt and standard headers (GCC)" ON)

set(_vellisca_pch_std
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits>
  <memory> <mutex> <optional> <string> <utility> <vector>)
set(_vellisca_pch_core ${_vellisca_pch_std}
  <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QMap> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QVariant>)
set(_vellisca_pch_widgets ${_vellisca_pch_core}
  <QImage> <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
  <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMessageBox> <QPainter> <QPushButton>
  <QWidget>)
set(_vellisca_pch_audio ${_vellisca_pch_core})
set(_vellisca_pch_test_core ${_vellisca_pch_core}
  <QProcess> <QSignalSpy> <QStandardPaths> <QTemporaryDir> <QTest> <QtTest>)
set(_vellisca_pch_test_widgets ${_vellisca_pch_widgets}
  <QProcess> <QSignalSpy> <QStandardPaths> <QTemporaryDir> <QTest> <QtTest>)
set(_vellisca_pch_app ${_vellisca_pch_widgets})
set(_vellisca_pch_test_app ${_vellisca_pch_test_widgets})

# vellisca_use_pch(TARGET KIND): KIND is core, audio (the core's set with SDL's flags), widgets,
# app (the widgets' set with the shell's network and D-Bus), test_core, test_widgets or test_app.
function(vellisca_use_pch target kind)
  if(NOT VELLISCA_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(carrier vellisca_pch_${kind})
  if(kind MATCHES "^test_")
    # Qt's test library defines the folder a test is built in, so tests share by folder.
    get_filename_component(dir ${CMAKE_CURRENT_BINARY_DIR} NAME)
    string(APPEND carrier _${dir})
  endif()
  if(NOT TARGET ${carrier})
    file(WRITE ${PROJECT_BINARY_DIR}/pch/${carrier}.cpp "")
    add_library(${carrier} STATIC ${PROJECT_BINARY_DIR}/pch/${carrier}.cpp)
    set_target_properties(${carrier} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(kind STREQUAL "core")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui)
    elseif(kind STREQUAL "audio")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui PkgConfig::SDL2)
    elseif(kind STREQUAL "widgets")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
    elseif(kind STREQUAL "test_core")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui Qt6::Test)
    elseif(kind STREQUAL "test_widgets")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test)
    elseif(kind STREQUAL "app")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus)
    elseif(kind STREQUAL "test_app")
      target_link_libraries(${carrier} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Test)
    else()
      message(FATAL_ERROR "vellisca_use_pch: unknown kind ${kind}")
    endif()
    target_precompile_headers(${carrier} PRIVATE ${_vellisca_pch_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()
