# The probe table of the array analysis module: the ratio values of probes
# (probe_*), the probe table's report interfaces and columns and its
# document (feature_table_*), as a static library that the module links.
# Hidden like the module's own classes: the module exports its factory only.
file(GLOB _vexa_probe_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/probe_*.cpp ${CMAKE_CURRENT_LIST_DIR}/feature_table_*.cpp)
vexa_add_static_library(vexa_array_analysis_probe SOURCES ${_vexa_probe_sources}
  LIBS ziziv510 vlim_510 kvim_510 kvovr510 kvgt_510 vlgt_510 kvapp510 kvsvx510 kvlib510 svkit)
set_target_properties(vexa_array_analysis_probe PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Its tests: the probe table over a grid of the test's own in a stand-in
# array part (XId 70), its texts and panels from feature_table.res under a
# name of their own; numpy, Python's csv and xlrd check values and exports.
file(GLOB _vexa_probe_tests CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/tests/probe_*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/feature_table_*.cpp)
vexa_add_test(zidi2510_probe_tests SOURCES ${_vexa_probe_tests}
  LIBS vexa_array_analysis_probe vexa_module_testing
       ziziv510 vlim_510 kvim_510 kvovr510 kvgt_510 vlgt_510 kvapp510 kvsvx510 kvlib510 svkit)
if(TARGET zidi2510_probe_tests)
  vexa_add_resources(zidi2510_probe_tests ${CMAKE_CURRENT_LIST_DIR}/feature_table.res
    NAME zidi2510probetest)
  vexa_add_test_window_resources(zidi2510_probe_tests)
endif()
