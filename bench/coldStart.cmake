# Cold start to the first painted frame and idle memory of the application, against a minimal
# Qt Widgets program. Built without the window layer, the program only says so.
velmora_bench(bench_coldStart SOURCES bench_coldStart.cpp benchFigures.cpp DEPS zumFile)
target_include_directories(bench_coldStart PRIVATE ${PROJECT_SOURCE_DIR}/ui)
if(TARGET velmora-node-manager)
  add_executable(minimalQtWindow minimalQtWindow.cpp
                                 ${PROJECT_SOURCE_DIR}/ui/shell/VmFirstFrameReport.cpp
                                 ${PROJECT_SOURCE_DIR}/ui/kit/VmAfterFirstPaint.cpp)
  target_include_directories(minimalQtWindow PRIVATE ${PROJECT_SOURCE_DIR}/ui)
  # The first-frame report asks the X server directly.
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  target_link_libraries(minimalQtWindow PRIVATE Qt6::Widgets PkgConfig::XCB)
  add_dependencies(bench_coldStart minimalQtWindow velmora-node-manager)
  target_compile_definitions(
    bench_coldStart PRIVATE VELMORA_APP_PATH="$<TARGET_FILE:velmora-node-manager>"
                            MINIMAL_QT_WINDOW_PATH="$<TARGET_FILE:minimalQtWindow>")
endif()
