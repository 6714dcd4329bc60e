# Imported targets for the system libraries, one name per dependency:
#   veilpix::wx, veilpix::opencv, veilpix::ffmpeg, SQLite::SQLite3, CURL::libcurl, Threads::Threads
# veilpix::opencv_imgcodecs (OpenCV's image codecs, which map GDAL, poppler, OpenEXR ... at start)
# is linked by the image-file module alone (src/core/image_codecs_module), which the program opens
# on first use: everything else reads and writes pictures through core/image_codecs.h.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS aui xrc html adv xml core base)
add_library(veilpix_wx INTERFACE)
target_include_directories(veilpix_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(veilpix_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(veilpix_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(veilpix_wx INTERFACE ${wxWidgets_LIBRARIES})
add_library(veilpix::wx ALIAS veilpix_wx)
# The toolkit's base library alone (strings, threads, translations, files), for the GUI-free
# libraries. Its users compile with wxUSE_GUI=0 through veilpix_gui_free() (VeilpixLayering.cmake);
# the interface carries only what both kinds of users share, so GUI code can include their headers.
execute_process(COMMAND "${wxWidgets_CONFIG_EXECUTABLE}" --libs base
  OUTPUT_VARIABLE veilpix_wxbase_libs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(veilpix_wxbase_libs UNIX_COMMAND "${veilpix_wxbase_libs}")
add_library(veilpix_wxbase INTERFACE)
target_include_directories(veilpix_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(veilpix_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(veilpix_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(veilpix_wxbase INTERFACE ${veilpix_wxbase_libs})
add_library(veilpix::wxbase ALIAS veilpix_wxbase)
# GTK itself, for the few places that style or query native widgets.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(veilpix::gtk ALIAS PkgConfig::GTK3)

find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs dnn calib3d video photo)
add_library(veilpix_opencv INTERFACE)
target_include_directories(veilpix_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
set(veilpix_opencv_libs ${OpenCV_LIBS})
list(REMOVE_ITEM veilpix_opencv_libs opencv_imgcodecs)
target_link_libraries(veilpix_opencv INTERFACE ${veilpix_opencv_libs})
add_library(veilpix::opencv ALIAS veilpix_opencv)
add_library(veilpix_opencv_imgcodecs INTERFACE)
target_link_libraries(veilpix_opencv_imgcodecs INTERFACE veilpix_opencv opencv_imgcodecs)
add_library(veilpix::opencv_imgcodecs ALIAS veilpix_opencv_imgcodecs)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
add_library(veilpix::ffmpeg ALIAS PkgConfig::FFMPEG)

find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)

find_program(VEILPIX_PYTHON /usr/bin/python3 NAMES python3 REQUIRED)
find_program(VEILPIX_RSVG rsvg-convert)
find_program(VEILPIX_MSGFMT msgfmt)
find_program(VEILPIX_FFMPEG ffmpeg)
find_program(VEILPIX_FFPROBE ffprobe)
