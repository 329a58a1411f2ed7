@echo off
rem Spans the surface between two line files dropped on this file: runs
rem spanrel.exe (beside this file) on them and writes a new surface file beside
rem the first one, named after both (lower-arc+upper-arc.dat), adding a number
rem when that name is taken (lower-arc+upper-arc-2.dat). An existing file is
rem never overwritten. The window stays open until a key is pressed. The exit
rem code is the tool's, or 1 when not exactly two files were dropped.
setlocal EnableExtensions DisableDelayedExpansion

call :count %*
if not "%count%"=="2" (
    echo spanrel-drop: drop exactly two line files ^(the two curves^), not %count%.
    set status=1
    goto finish
)

set "stem=%~dp1%~n1+%~n2"
set "surface=%stem%.dat"
set number=1
:next_name
if not exist "%surface%" goto run
set /a number+=1
if %number% gtr 1000 goto no_name
set "surface=%stem%-%number%.dat"
goto next_name

:run
"%~dp0spanrel.exe" "%~1" "%~2" "%surface%" < NUL
set status=%errorlevel%
echo.
if not "%status%"=="0" goto failed
echo Surface written to "%surface%"
goto finish

:failed
rem A run that stops at a line limit leaves an empty surface file: remove it.
if exist "%surface%" for %%s in ("%surface%") do if "%%~zs"=="0" del "%surface%"
echo spanrel ended with exit code %status%; no surface written.
goto finish

:no_name
echo spanrel-drop: can't create a new file beside "%~1".
set status=2
goto finish

:finish
pause
exit /b %status%

rem Sets count to the number of arguments.
:count
set count=0
:count_next
if "%~1"=="" exit /b 0
set /a count+=1
shift
goto count_next
