# Writes a C++ source holding the bytes of an SQL script, exactly as they are in the file.
# Called as: cmake -DINPUT=<script> -DOUTPUT=<source> -DSYMBOL=<name> -P embed_sql.cmake
file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.part"
"// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n\nnamespace bdd {\n\nextern const unsigned char ${SYMBOL}[] = {\n    ${bytes}0x00};\nextern const std::size_t ${SYMBOL}Taille = ${size};\n\n}  // namespace bdd\n")
file(COPY_FILE "${OUTPUT}.part" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.part")
