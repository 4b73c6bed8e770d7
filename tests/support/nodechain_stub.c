/* A stand-in for libnodechain that lacks one of its two functions: built with
 * STUB_GET_NEW_DLL it has only get_new_dll, with STUB_ADD_DATA_TO_DLL only
 * add_data_to_dll. */
#include <nodechain/dll.h>

#include <stdlib.h>

#ifdef STUB_GET_NEW_DLL
dll_list *get_new_dll(void) { return calloc(1, sizeof(dll_list)); }
#endif

#ifdef STUB_ADD_DATA_TO_DLL
int32_t add_data_to_dll(dll_list *list, void *data) {
  (void)list;
  (void)data;
  return -1;
}
#endif
