<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Danksagungen</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation>Benutzername: %1</translation>
    </message>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnement: unbekannt</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnement: %1 Tage</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Kein aktives Abonnement</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Abonnement kaufen</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Clean logs</source>
        <translation>Protokolle löschen</translation>
    </message>
    <message>
        <source>Transparency policy</source>
        <translation>Transparenzrichtlinie</translation>
    </message>
</context>
<context>
    <name>AutoClosePopup</name>
    <message>
        <source>Awesome!</source>
        <translation>Super!</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation>DNS-Server hinzufügen</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation>Standard-MTU</translation>
    </message>
    <message>
        <source>MTU value</source>
        <translation>MTU-Wert</translation>
    </message>
</context>
<context>
    <name>ConnectionSettingsView</name>
    <message>
        <source>Connect using TCP 443</source>
        <translation>Über TCP 443 verbinden</translation>
    </message>
    <message>
        <source>Activate compression</source>
        <translation>Komprimierung aktivieren</translation>
    </message>
    <message>
        <source>Use recommended encryption suite</source>
        <translation>Empfohlene Verschlüsselungssuite verwenden</translation>
    </message>
    <message>
        <source>Use strongest encryption</source>
        <translation>Stärkste Verschlüsselung verwenden</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation>Eigenen DNS-Server hinzufügen</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation>IPv4- oder IPv6-DNS-Server eingeben</translation>
    </message>
    <message>
        <source>Edit custom DNS server</source>
        <translation>Eigenen DNS-Server bearbeiten</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DnsFeature</name>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Wird geprüft</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Unprotected!</source>
        <translation>Ungeschützt!</translation>
    </message>
</context>
<context>
    <name>ExitPopup</name>
    <message>
        <source>Do you really want to exit QARN?</source>
        <translation>Möchten Sie QARN wirklich beenden?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>FeatureWidget</name>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Killswitch</source>
        <translation>Killswitch</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Add-on</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Nicht installiert</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installiert</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Activate IPv6</source>
        <translation>IPv6 aktivieren</translation>
    </message>
    <message>
        <source>Launch QARN client on boot</source>
        <translation>QARN-Client beim Systemstart öffnen</translation>
    </message>
    <message>
        <source>Connect to QARN when client starts</source>
        <translation>Beim Start des Clients mit QARN verbinden</translation>
    </message>
    <message>
        <source>Display verbose message upon connection</source>
        <translation>Ausführliche Meldung beim Verbinden anzeigen</translation>
    </message>
    <message>
        <source>Minimize to system tray</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Minimiert starten</translation>
    </message>
    <message>
        <source>Enable notifications</source>
        <translation>Benachrichtigungen aktivieren</translation>
    </message>
    <message>
        <source>Receive beta updates</source>
        <translation>Beta-Updates erhalten</translation>
    </message>
    <message>
        <source>Dark mode</source>
        <translation>Dunkelmodus</translation>
    </message>
</context>
<context>
    <name>LocationSelectionPage</name>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
</context>
<context>
    <name>LoginBody</name>
    <message>
        <source>Username is required.</source>
        <translation>Benutzername ist erforderlich.</translation>
    </message>
    <message>
        <source>The password field is required.</source>
        <translation>Das Passwortfeld ist erforderlich.</translation>
    </message>
    <message>
        <source>Incorrect user credentials.</source>
        <translation>Falsche Anmeldedaten.</translation>
    </message>
    <message>
        <source>No internet connection detected. QARN will automatically try again when it detects an internet connection.</source>
        <translation>Keine Internetverbindung erkannt. QARN versucht es automatisch erneut, sobald eine Internetverbindung erkannt wird.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>Wird überprüft...</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Passwort zurücksetzen</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Protokolle anzeigen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QARN</source>
        <translation>QARN</translation>
    </message>
</context>
<context>
    <name>ProcessPage</name>
    <message>
        <source>Disconnecting...</source>
        <translation>Verbindung wird getrennt...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Wird neu verbunden...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Wird verbunden...</translation>
    </message>
    <message>
        <source>Authorizing...</source>
        <translation>Wird autorisiert...</translation>
    </message>
    <message>
        <source>Getting configuration...</source>
        <translation>Konfiguration wird abgerufen...</translation>
    </message>
    <message>
        <source>Assigning IP address...</source>
        <translation>IP-Adresse wird zugewiesen...</translation>
    </message>
    <message>
        <source>This is taking longer than usual</source>
        <translation>Das dauert länger als üblich</translation>
    </message>
    <message>
        <source>Cancel connection attempt</source>
        <translation>Verbindungsversuch abbrechen</translation>
    </message>
    <message>
        <source>Connection attempt aborted</source>
        <translation>Verbindungsversuch abgebrochen</translation>
    </message>
    <message>
        <source>The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.</source>
        <translation>Die Verbindung wurde automatisch abgebrochen, weil sie länger als 50 Sekunden gedauert hat. Wir empfehlen, die Protokolle zur Analyse an QARN zu senden.</translation>
    </message>
    <message>
        <source>Send to QARN</source>
        <translation>An QARN senden</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Protokolle anzeigen</translation>
    </message>
</context>
<context>
    <name>ProtocolSettingsListView</name>
    <message>
        <source>Connect using WireGuard</source>
        <translation>Über WireGuard verbinden</translation>
    </message>
    <message>
        <source>Connect using OpenVPN</source>
        <translation>Über OpenVPN verbinden</translation>
    </message>
</context>
<context>
    <name>QARNWebSocket</name>
    <message>
        <source>Server error: %1</source>
        <translation>Serverfehler: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% Auslastung</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 OFFLINE</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Interner Fehler: Die Zeile &apos;%1&apos; kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Keine Fehler</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>Tag(e)</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation>Automatisch den besten Server</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation>Bester Server in %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation>Automatisch den besten Eingangsserver</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation>Automatisch den besten Ausgangsserver</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation>Bester Eingangsserver in %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation>Bester Ausgangsserver in %1</translation>
    </message>
    <message>
        <source>Choose server manually</source>
        <translation>Server manuell wählen</translation>
    </message>
    <message>
        <source>Choose entry server manually</source>
        <translation>Eingangsserver manuell wählen</translation>
    </message>
    <message>
        <source>Choose exit server manually</source>
        <translation>Ausgangsserver manuell wählen</translation>
    </message>
</context>
<context>
    <name>QarnEventsListener</name>
    <message>
        <source>Event listener server error: %1</source>
        <translation>Fehler des Ereignisempfänger-Servers: %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation>Genießen Sie Ihre Privatsphäre! Sie surfen jetzt sicher im Internet.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation>Nach der Neuerzeugung der WireGuard-Schlüssel wieder mit QARN verbunden.</translation>
    </message>
    <message>
        <source>You’ve disconnected from QARN!</source>
        <translation>Sie haben die Verbindung zu QARN getrennt!</translation>
    </message>
    <message>
        <source>You are no longer protected by QARN. We recommend you connect again.</source>
        <translation>Sie sind nicht mehr durch QARN geschützt. Wir empfehlen, sich erneut zu verbinden.</translation>
    </message>
    <message>
        <source>You are connected to QARN!</source>
        <translation>Sie sind mit QARN verbunden!</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktiviert!</translation>
    </message>
    <message>
        <source>You’ve lost the connection to QARN. Internet access has been temporarily disabled to prevent exposure.</source>
        <translation>Die Verbindung zu QARN ist verloren gegangen. Der Internetzugang wurde vorübergehend gesperrt, damit Sie nicht ungeschützt sind.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
    <message>
        <source>(%1 ms)</source>
        <translation>(%1 ms)</translation>
    </message>
</context>
<context>
    <name>Qarnet::NetworkApi</name>
    <message>
        <source>Sweden</source>
        <translation>Schweden</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>Zu viele Schlüsselerzeugungen. Bitte warten Sie 20 Minuten, bevor Sie es erneut versuchen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Sie haben die Grenze von %1 WireGuard-Schlüsseln erreicht. Entfernen Sie nicht mehr benötigte Schlüssel und prüfen Sie dann erneut. &lt;br&gt;Verwalten Sie Ihre Schlüssel auf der </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN-Schlüsselverwaltungsseite</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::Statistic</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Mbit/s</source>
        <translation>Mbit/s</translation>
    </message>
</context>
<context>
    <name>Qarnet::QmlApp</name>
    <message>
        <source>/en/faq/client/explanation-killswitch</source>
        <translation>/de/faq/client/erklaerung-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/de/faq/client/erklaerung-dns-lecks-verhindern</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/de/faq/client/erklaerung-beim-start-des-clients-mit-qarn-verbinden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/de/faq/client/erklaerung-ausfuehrliche-meldung-beim-verbinden-anzeigen</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/de/faq/client/erklaerung-in-den-infobereich-minimieren</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/de/faq/client/erklaerung-minimiert-starten</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/de/faq/client/verbinden-ueber-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/de/faq/client/erklaerung-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/de/faq/client/erklaerung-beim-systemstart-starten</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/de/faq/client/erklaerung-benachrichtigungen-aktivieren</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/de/faq/client/erklaerung-beta-updates-erhalten</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/de/faq/client/erklaerung-komprimierung</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/de/faq/client/erklaerung-unterstuetzung-fuer-hohe-aufloesung-aktivieren</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/de/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/de/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/de/faq/funktionen/wie-deaktiviere-ich-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/de/faq/client/erklaerung-staerkste-verschluesselung-verwenden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/de/faq/client/erklaerung-empfohlene-verschluesselungssuite-verwenden</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/de/faq/client/erklaerung-protokolle-und-diagnosedaten-anhaengen</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/de/faq/client/verbinden-mit-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/de/faq/client/verbinden-mit-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/de/faq/client/dunkelmodus</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/de/faq/client/erklaerung-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/de/faq/client/desktop-schluessel-regelmaessig-neu-erzeugen</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/de/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/de/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/de/transparency</translation>
    </message>
    <message>
        <source>/acknowledgments/desktop.txt</source>
        <translation>/acknowledgments/desktop.txt</translation>
    </message>
</context>
<context>
    <name>Qarnet::TrayIcon</name>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Trennen</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>Killswitch &amp;deaktivieren</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Kein Add-on</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Öffentliche IPv4</translation>
    </message>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
</context>
<context>
    <name>RenewSubscriptionPage</name>
    <message>
        <source>Renew your subscription</source>
        <translation>Ihr Abonnement verlängern</translation>
    </message>
    <message>
        <source>Your subscription for QARN has expired. You will need to renew your subscription on</source>
        <translation>Ihr QARN-Abonnement ist abgelaufen. Sie müssen Ihr Abonnement auf</translation>
    </message>
    <message>
        <source>QARNs website</source>
        <translation>der QARN-Website</translation>
    </message>
    <message>
        <source>in order to connect. Click the button below when you&apos;ve renewed the subscription.</source>
        <translation>verlängern, um sich verbinden zu können. Klicken Sie auf die Schaltfläche unten, sobald Sie das Abonnement verlängert haben.</translation>
    </message>
    <message>
        <source>I&apos;ve renewed my subscription</source>
        <translation>Ich habe mein Abonnement verlängert</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation>Nach Land oder Region suchen...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation>Nach Land suchen...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation>Killswitch immer aktiv</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation>Killswitch aktivieren, solange eine Verbindung besteht</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Killswitch deaktivieren</translation>
    </message>
    <message>
        <source>Default QARN DNS</source>
        <translation>Standard-DNS von QARN</translation>
    </message>
    <message>
        <source>Adblock DNS</source>
        <translation>DNS mit Werbeblocker</translation>
    </message>
    <message>
        <source>Custom DNS</source>
        <translation>Eigener DNS</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
</context>
<context>
    <name>SpeedText</name>
    <message>
        <source>Kb/s</source>
        <translation>Kb/s</translation>
    </message>
    <message>
        <source>Mb/s</source>
        <translation>Mb/s</translation>
    </message>
    <message>
        <source>Gb/s</source>
        <translation>Gb/s</translation>
    </message>
</context>
<context>
    <name>StatisticsDataRow</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>StatisticsPage</name>
    <message>
        <source>Last 60 minutes</source>
        <translation>Letzte 60 Minuten</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Letzte 24 Stunden</translation>
    </message>
</context>
<context>
    <name>SupportPage</name>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnement: unbekannt</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnement: %1 Tage</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Kein aktives Abonnement</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Abonnement kaufen</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>The email field is required.</source>
        <translation>Das E-Mail-Feld ist erforderlich.</translation>
    </message>
    <message>
        <source>The email field must be a valid email.</source>
        <translation>Das E-Mail-Feld muss eine gültige E-Mail-Adresse enthalten.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>The message field is required.</source>
        <translation>Das Nachrichtenfeld ist erforderlich.</translation>
    </message>
    <message>
        <source>The message field must be at least 5 characters.</source>
        <translation>Die Nachricht muss mindestens 5 Zeichen lang sein.</translation>
    </message>
    <message>
        <source>Attach logs &amp; diagnostic data</source>
        <translation>Protokolle und Diagnosedaten anhängen</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Wird gesendet</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.</source>
        <translation>Fehlerberichte können nicht aus dem Client gesendet werden, solange die QARN-Website nicht erreichbar ist. Bitte schreiben Sie uns an %1.</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Protokolle anzeigen</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>TabWidget</name>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
</context>
<context>
    <name>UpdatePopup</name>
    <message>
        <source>Do you want to update to %1 version %2 ?</source>
        <translation>Möchten Sie auf Version %2 %1 aktualisieren?</translation>
    </message>
    <message>
        <source>BETA</source>
        <translation>BETA</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>VotingButton</name>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>Schlecht</translation>
    </message>
</context>
<context>
    <name>VotingPopup</name>
    <message>
        <source>How was your connection?</source>
        <translation>Wie war Ihre Verbindung?</translation>
    </message>
    <message>
        <source>We&apos;re sorry to hear that!</source>
        <translation>Das tut uns leid!</translation>
    </message>
    <message>
        <source>Your feedback is important to us. How can we improve your experience?</source>
        <translation>Ihr Feedback ist uns wichtig. Wie können wir Ihr Erlebnis verbessern?</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Nachricht senden</translation>
    </message>
</context>
<context>
    <name>VpnPage</name>
    <message>
        <source>from</source>
        <translation type="vanished">über</translation>
    </message>
    <message>
        <source>via</source>
        <translation>über</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
</context>
<context>
    <name>WireguardSettingsView</name>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Regenerate every</source>
        <translation>Neu erzeugen alle</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Regenerate key</source>
        <translation>Schlüssel neu erzeugen</translation>
    </message>
    <message>
        <source>WireGuard details</source>
        <translation>WireGuard-Details</translation>
    </message>
    <message>
        <source>Public key: </source>
        <translation>Öffentlicher Schlüssel: </translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Nicht registriert</translation>
    </message>
    <message>
        <source>Generated on: </source>
        <translation>Erzeugt am: </translation>
    </message>
    <message>
        <source>Next refresh on: </source>
        <translation>Nächste Erneuerung am: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Killswitch und DNS-Prüfung bereinigen.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>WebSocket-Server starten.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut prüfen</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation>Schlüssel entfernen</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Verbindung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Either your subscription to QARN has expired or our system believes you have %1 connected devices.</source>
        <translation>Entweder ist Ihr QARN-Abonnement abgelaufen, oder unser System geht davon aus, dass Sie %1 verbundene Geräte haben.</translation>
    </message>
    <message>
        <source>The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.</source>
        <translation>Die Verbindung zu QARN ist fehlgeschlagen. Der Ordner mit den Protokolldateien wird geöffnet, wenn Sie diesen Hinweis schließen. Bitte senden Sie sie an unseren Kundensupport.</translation>
    </message>
    <message>
        <source>Connection broken</source>
        <translation>Verbindung unterbrochen</translation>
    </message>
    <message>
        <source>The connection to QARN has been interrupted.</source>
        <translation>Die Verbindung zu QARN wurde unterbrochen.</translation>
    </message>
    <message>
        <source>IPv6 error</source>
        <translation>IPv6-Fehler</translation>
    </message>
    <message>
        <source>Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN&apos;s website.</source>
        <translation>Ihnen konnte keine IPv6-Adresse zugewiesen werden. Aktivieren Sie IPv6 auf Ihrem Computer oder schalten Sie die Zuweisung auf der Website von QARN ab.</translation>
    </message>
    <message>
        <source>Read FAQ</source>
        <translation>FAQ lesen</translation>
    </message>
    <message>
        <source>QARN&apos;s service is having problems. The client works with limited functions.</source>
        <translation>Der Dienst von QARN hat Probleme. Der Client funktioniert nur eingeschränkt.</translation>
    </message>
    <message>
        <source>QARN daemon is not running.</source>
        <translation>Der QARN-Dienst läuft nicht.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktiviert!</translation>
    </message>
    <message>
        <source>Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.</source>
        <translation>Ihre Verbindung zu QARN ist verloren gegangen. Der Internetzugang wurde gesperrt, damit Sie nicht ungeschützt sind.</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Killswitch deaktivieren</translation>
    </message>
    <message>
        <source>Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.</source>
        <translation>Ihr Abonnement läuft in %1 Tagen ab. Wir empfehlen dringend, es jetzt zu verlängern, damit Sie weiterhin durch QARN geschützt bleiben.</translation>
    </message>
    <message>
        <source>Your subscription expires soon!</source>
        <translation>Ihr Abonnement läuft bald ab!</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Renew on website</source>
        <translation>Auf der Website verlängern</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Geschafft!</translation>
    </message>
    <message>
        <source>You have been connected.</source>
        <translation>Sie sind jetzt verbunden.</translation>
    </message>
    <message>
        <source>Thank you for your message!</source>
        <translation>Vielen Dank für Ihre Nachricht!</translation>
    </message>
    <message>
        <source>Message wasn&apos;t sent</source>
        <translation>Nachricht wurde nicht gesendet</translation>
    </message>
    <message>
        <source>We will get back to you shortly! We usually respond to support requests within 24 hours.</source>
        <translation>Wir melden uns in Kürze! Supportanfragen beantworten wir in der Regel innerhalb von 24 Stunden.</translation>
    </message>
    <message>
        <source>Check your Internet connection and try again.</source>
        <translation>Prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Super!</translation>
    </message>
    <message>
        <source>This message closes automatically in seven seconds</source>
        <translation>Diese Meldung schließt sich in sieben Sekunden von selbst</translation>
    </message>
    <message>
        <source>Use OpenVPN temporarily</source>
        <translation>Vorerst OpenVPN nutzen</translation>
    </message>
</context>
</TS>
