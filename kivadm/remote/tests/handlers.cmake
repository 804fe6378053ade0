# The remote subcommand handlers' tests and fuzz target. Included once from
# the remote layer.

set(remhand_dir ${CMAKE_SOURCE_DIR}/kivadm/remote)
kiv_add_fuzzer(fuzz_remote_handlers SOURCES ${remhand_dir}/tests/fuzz_handlers.cpp LIBS kivadm_core
               CORPUS ${remhand_dir}/tests/corpus/handlers SECONDS 6)

if(NOT KIV_FUZZ)
  kiv_add_gtest(kivadm_remote_handler_unit_tests SOURCES ${remhand_dir}/tests/handlers_unit_test.cpp LIBS kivadm_core)

  kiv_add_gtest(kivadm_remote_handler_e2e_tests SOURCES ${remhand_dir}/tests/handlers_e2e_test.cpp
                ${remhand_dir}/tests/websim.cpp ${remhand_dir}/../cli/tests/run_program.cpp LIBS kivadm_core)
  add_dependencies(kivadm_remote_handler_e2e_tests kivadm)

  kiv_add_gtest(kivadm_remote_files_e2e_tests SOURCES ${remhand_dir}/tests/files_e2e_test.cpp
                ${remhand_dir}/tests/websim.cpp ${remhand_dir}/../cli/tests/run_program.cpp LIBS kivadm_core)
  add_dependencies(kivadm_remote_files_e2e_tests kivadm kivadm_remote_fast kivadm_remote_shortfile)

  kiv_add_gtest(kivadm_remote_save_e2e_tests SOURCES ${remhand_dir}/tests/save_e2e_test.cpp
                ${remhand_dir}/tests/websim.cpp ${remhand_dir}/../cli/tests/run_program.cpp LIBS kivadm_core)
  add_dependencies(kivadm_remote_save_e2e_tests kivadm)

  # The remote and the local simulated controller as one controller.
  kiv_add_gtest(kivadm_remote_world_e2e_tests SOURCES ${remhand_dir}/tests/world_e2e_test.cpp
                ${remhand_dir}/tests/websim.cpp ${remhand_dir}/../cli/tests/run_program.cpp LIBS kivadm_core)
  add_dependencies(kivadm_remote_world_e2e_tests kivadm kivsimctl kivsim_qzhipm kivsleeprec)
endif()

# The controller's replies to the log displays, certificate download, CSR
# generation, firmware update and key server test, over a TLS double (the
# fuzzer's own waits answer at once: OSSleep replaced).
kiv_add_fuzzer(fuzz_remote_replies SOURCES ${remhand_dir}/tests/fuzz_replies.cpp LIBS kivadm_core
               CORPUS ${remhand_dir}/tests/corpus/replies SECONDS 4)
kiv_link_doubles(fuzz_remote_replies ${remhand_dir}/tests/fuzz_replies.cpp)
find_package(OpenSSL REQUIRED)
# The transport's login and text command over real TLS, against a loopback
# web service of the harness answering with the input's replies.
kiv_add_fuzzer(fuzz_remote_tls SOURCES ${remhand_dir}/tests/fuzz_remote_tls.cpp LIBS kivadm_core OpenSSL::SSL
               CORPUS ${remhand_dir}/tests/corpus/remote_tls SECONDS 4)
kiv_link_doubles(fuzz_remote_tls ${remhand_dir}/tests/fuzz_remote_tls.cpp)
