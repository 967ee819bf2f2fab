# The libFuzzer target over read_pdf, built with clang when it is installed
# (the rest of the tree may be built with another compiler). The test replays
# the seed corpus and then fuzzes for 15 s; without clang it is skipped.
find_program(TAMSO_CLANGXX NAMES clang++ clang++-14)
set(fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/import/fuzz)
set(fuzz_bin ${CMAKE_CURRENT_BINARY_DIR}/read_pdf_fuzzer)
if(TAMSO_CLANGXX)
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/import/pdf/*.cpp)
  list(APPEND fuzz_srcs ${PROJECT_SOURCE_DIR}/platform/crypto.cpp ${PROJECT_SOURCE_DIR}/util/inflate.cpp
       ${PROJECT_SOURCE_DIR}/util/utf16.cpp ${fuzz_dir}/read_pdf_fuzz.cpp)
  file(GLOB fuzz_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/import/pdf/*.h)
  add_custom_command(OUTPUT ${fuzz_bin}
    COMMAND ${TAMSO_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I${PROJECT_SOURCE_DIR} ${fuzz_srcs} -lnettle -o ${fuzz_bin}
    DEPENDS ${fuzz_srcs} ${fuzz_headers}
    COMMENT "Building the PDF reader's fuzz target with clang")
  add_custom_target(fuzz_read_pdf ALL DEPENDS ${fuzz_bin})
endif()
add_test(NAME PdfFuzz.ReadPdf COMMAND bash ${fuzz_dir}/run.sh ${fuzz_bin} ${fuzz_dir}/corpus 15)
set_tests_properties(PdfFuzz.ReadPdf PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
