# Imported targets for the system libraries, one name per dependency:
#   veilpix::wx, veilpix::opencv, veilpix::ffmpeg, SQLite::SQLite3, CURL::libcurl, Threads::Threads
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS aui xrc html adv xml core base)
add_library(veilpix_wx INTERFACE)
target_include_directories(veilpix_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(veilpix_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(veilpix_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(veilpix_wx INTERFACE ${wxWidgets_LIBRARIES})
add_library(veilpix::wx ALIAS veilpix_wx)
# GTK itself, for the few places that style or query native widgets.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(veilpix::gtk ALIAS PkgConfig::GTK3)

find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs dnn calib3d video photo)
add_library(veilpix_opencv INTERFACE)
target_include_directories(veilpix_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
target_link_libraries(veilpix_opencv INTERFACE ${OpenCV_LIBS})
add_library(veilpix::opencv ALIAS veilpix_opencv)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
add_library(veilpix::ffmpeg ALIAS PkgConfig::FFMPEG)

find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)

find_program(VEILPIX_PYTHON /usr/bin/python3 NAMES python3 REQUIRED)
find_program(VEILPIX_RSVG rsvg-convert)
find_program(VEILPIX_MSGFMT msgfmt)
find_program(VEILPIX_FFMPEG ffmpeg)
find_program(VEILPIX_FFPROBE ffprobe)
