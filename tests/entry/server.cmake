# The entry tests also load libOstrel.so as a host does and read the registry
# file through the host-side reader.
add_dependencies(ostrel_entry_tests ostrel_inprocess_server)
target_compile_definitions(ostrel_entry_tests PRIVATE OSTREL_LIBRARY_FILE="$<TARGET_FILE:ostrel_inprocess_server>")
target_link_libraries(ostrel_entry_tests PRIVATE ostrel_registration ${CMAKE_DL_LIBS})
