# Lays out the program folder: the runtime library next to the program, the detector model as
# data/data6l.dat and an (initially empty) Languages/ folder.
file(MAKE_DIRECTORY "${VEILPIX_BIN_DIR}/data" "${VEILPIX_BIN_DIR}/Languages")

set(VEILPIX_ORT_LIBRARY "${VEILPIX_ORT_DIR}/libonnxruntime.so.1")
set(VEILPIX_MODEL_SOURCE "${VEILPIX_SHARED_DIR}/models/yolov8-face-lite-t.onnx")

set(_folder_outputs)
if(EXISTS "${VEILPIX_ORT_LIBRARY}")
  add_custom_command(OUTPUT "${VEILPIX_BIN_DIR}/libonnxruntime.so.1"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${VEILPIX_ORT_LIBRARY}" "${VEILPIX_BIN_DIR}/libonnxruntime.so.1"
    DEPENDS "${VEILPIX_ORT_LIBRARY}" COMMENT "Copying the ONNX Runtime library")
  list(APPEND _folder_outputs "${VEILPIX_BIN_DIR}/libonnxruntime.so.1")
else()
  message(WARNING "libonnxruntime.so.1 not found in ${VEILPIX_ORT_DIR}; run scripts/setup.sh")
endif()
if(EXISTS "${VEILPIX_MODEL_SOURCE}")
  add_custom_command(OUTPUT "${VEILPIX_BIN_DIR}/data/data6l.dat"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${VEILPIX_MODEL_SOURCE}" "${VEILPIX_BIN_DIR}/data/data6l.dat"
    DEPENDS "${VEILPIX_MODEL_SOURCE}" COMMENT "Copying the detector model")
  list(APPEND _folder_outputs "${VEILPIX_BIN_DIR}/data/data6l.dat")
else()
  message(WARNING "No detector model at ${VEILPIX_MODEL_SOURCE}: put the model file there (a folder shared/ beside the source folder, holding models/); without it the program refuses to start")
endif()
add_custom_target(program_folder ALL DEPENDS ${_folder_outputs})
