@echo off
rem Spans the surface between two line files dropped on this file: runs
rem spanrel.exe (beside this file) on them and writes a new surface file beside
rem the first one, named after both (lower-arc+upper-arc.dat), adding a number
rem when that name is taken (lower-arc+upper-arc-2.dat). An existing file is
rem never overwritten, also when several drops run at once: each name is
rem claimed by making a folder <name>.claim, which only one drop can make,
rem before the file is made empty for the tool. Names may hold any character
rem Windows allows (spaces, & ^ % ! among them). The window stays open until
rem a key is pressed. The exit code is the tool's, or 1 when not exactly two
rem files were dropped.
setlocal EnableExtensions DisableDelayedExpansion
rem Every name is used in double quotes only and expanded once, with delayed
rem expansion off, so that no character of it is read as syntax.
set "here=%~dp0"
set "self=%~nx0"
set "launched="
set count=0
set "arg1="
set "arg2="

rem Explorer quotes a dropped name only when it holds a space: a name with an
rem & then ends the command there, and the rest would run as a command of its
rem own. The whole command line cmd.exe was started with still holds every
rem name; it is read when it holds an & and names this file.
setlocal EnableDelayedExpansion
set "line=!cmdcmdline!"
if not defined line goto arguments_unlocal
if "!line:&=!"=="!line!" goto arguments_unlocal
set "rest=!line:*%self%=!"
if "!rest!"=="!line!" goto arguments_unlocal
rem Quotes only group characters; no Windows name holds one.
set "rest=!rest:"=^|!"
set "token="
set quoted=0
set found=0
for /L %%i in (0,1,4095) do (
    set "c=!rest:~%%i,1!"
    if defined c (
        if "!c!"=="|" (
            set /a "quoted=1-quoted"
        ) else if "!c!"==" " (
            if !quoted!==1 (
                set "token=!token! "
            ) else if defined token (
                set /a found+=1
                set "arg!found!=!token!"
                set "token="
            )
        ) else (
            set "token=!token!!c!"
        )
    )
)
if defined token (
    set /a found+=1
    set "arg!found!=!token!"
)
rem Out of the delayed expansion with every character kept.
for /F "tokens=1-3 delims=| eol=|" %%A in ("!found!|!arg1!|!arg2!") do (
    endlocal
    set "count=%%A"
    set "arg1=%%B"
    set "arg2=%%C"
    set "launched=1"
)
goto names

:arguments_unlocal
endlocal
:arguments
if "%~1"=="" goto names
set /a count+=1
if %count%==1 set "arg1=%~1"
if %count%==2 set "arg2=%~1"
shift
goto arguments

:names
if not "%count%"=="2" goto wrong_count

for %%F in ("%arg1%") do (
    set "folder=%%~dpF"
    set "name1=%%~nF"
)
for %%F in ("%arg2%") do set "name2=%%~nF"
set "stem=%folder%%name1%+%name2%"
set "surface=%stem%.dat"
set number=1

:claim
rem A folder is made only when none of that name exists, whoever else tries.
cd .
mkdir "%surface%.claim" 2>nul
if errorlevel 1 goto taken
if exist "%surface%" goto taken_unclaim
type nul >"%surface%" 2>nul
if not exist "%surface%" goto taken_unclaim
rmdir "%surface%.claim"
goto run

:taken_unclaim
rmdir "%surface%.claim"
:taken
set /a number+=1
if %number% gtr 1000 goto no_name
set "surface=%stem%-%number%.dat"
goto claim

:run
"%here%spanrel.exe" "%arg1%" "%arg2%" "%surface%" < NUL
set status=%errorlevel%
echo.
if not "%status%"=="0" goto failed
echo Surface written to "%surface%"
goto finish

:failed
rem A failed run leaves the claimed file empty: remove it.
for %%s in ("%surface%") do if "%%~zs"=="0" del "%surface%"
echo spanrel ended with exit code %status%; no surface written.
goto finish

:wrong_count
echo spanrel-drop: drop exactly two line files (the two curves), not %count%.
set status=1
goto finish

:no_name
echo spanrel-drop: can't create a new file beside "%arg1%".
set status=2
goto finish

:finish
pause
rem Launched with an & in a name, the rest of the command line must not run.
if defined launched exit %status%
exit /b %status%
