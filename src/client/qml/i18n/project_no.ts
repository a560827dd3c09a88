<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Anerkjennelser</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Personvernerklæring</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Vilkår for bruk</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation>Brukernavn: %1</translation>
    </message>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnement: ukjent</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnement: %1 dager</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Ikke noe aktivt abonnement</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Kjøp abonnement</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Logg ut</translation>
    </message>
    <message>
        <source>Clean logs</source>
        <translation>Tøm logger</translation>
    </message>
    <message>
        <source>Transparency policy</source>
        <translation>Retningslinjer for åpenhet</translation>
    </message>
</context>
<context>
    <name>AutoClosePopup</name>
    <message>
        <source>Awesome!</source>
        <translation>Supert!</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation>Legg til en DNS-server</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation>Standard-MTU</translation>
    </message>
    <message>
        <source>MTU value</source>
        <translation>MTU-verdi</translation>
    </message>
</context>
<context>
    <name>ConnectionSettingsView</name>
    <message>
        <source>Connect using TCP 443</source>
        <translation>Koble til via TCP 443</translation>
    </message>
    <message>
        <source>Activate compression</source>
        <translation>Aktiver komprimering</translation>
    </message>
    <message>
        <source>Use recommended encryption suite</source>
        <translation>Bruk anbefalt krypteringspakke</translation>
    </message>
    <message>
        <source>Use strongest encryption</source>
        <translation>Bruk sterkeste kryptering</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Cut</source>
        <translation>Klipp ut</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Lim inn</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation>Legg til en egen DNS-server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation>Skriv inn en DNS-server (IPv4 eller IPv6)</translation>
    </message>
    <message>
        <source>Edit custom DNS server</source>
        <translation>Rediger egendefinert DNS-server</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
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
        <translation>Frakoblet</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Testes</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktivert</translation>
    </message>
    <message>
        <source>Unprotected!</source>
        <translation>Ubeskyttet!</translation>
    </message>
</context>
<context>
    <name>ExitPopup</name>
    <message>
        <source>Do you really want to exit QARN?</source>
        <translation>Vil du virkelig avslutte QARN?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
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
        <translation>Frakoblet</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Tilkoblet</translation>
    </message>
    <message>
        <source>Killswitch</source>
        <translation>Killswitch</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktivert</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktivert</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Mislyktes</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Tillegg</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Ikke installert</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installert</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Activate IPv6</source>
        <translation>Aktiver IPv6</translation>
    </message>
    <message>
        <source>Launch QARN client on boot</source>
        <translation>Start QARN-klienten ved oppstart</translation>
    </message>
    <message>
        <source>Connect to QARN when client starts</source>
        <translation>Koble til QARN når klienten starter</translation>
    </message>
    <message>
        <source>Display verbose message upon connection</source>
        <translation>Vis utfyllende melding ved tilkobling</translation>
    </message>
    <message>
        <source>Minimize to system tray</source>
        <translation>Minimer til systemstatusfeltet</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Start minimert</translation>
    </message>
    <message>
        <source>Enable notifications</source>
        <translation>Aktiver varsler</translation>
    </message>
    <message>
        <source>Receive beta updates</source>
        <translation>Motta betaoppdateringer</translation>
    </message>
    <message>
        <source>Dark mode</source>
        <translation>Mørk modus</translation>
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
        <translation>Koble til</translation>
    </message>
</context>
<context>
    <name>LoginBody</name>
    <message>
        <source>Username is required.</source>
        <translation>Brukernavn er påkrevd.</translation>
    </message>
    <message>
        <source>The password field is required.</source>
        <translation>Passordfeltet må fylles ut.</translation>
    </message>
    <message>
        <source>Incorrect user credentials.</source>
        <translation>Feil påloggingsinformasjon.</translation>
    </message>
    <message>
        <source>No internet connection detected. QARN will automatically try again when it detects an internet connection.</source>
        <translation>Ingen internettilkobling funnet. QARN prøver automatisk på nytt når den oppdager en internettilkobling.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Logg inn</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Brukernavn</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passord</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>Bekrefter...</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Logg inn</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Tilbakestill passord</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Version</source>
        <translation>Versjon</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Vis logger</translation>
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
        <translation>Kobler fra...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Kobler til på nytt...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Kobler til...</translation>
    </message>
    <message>
        <source>Authorizing...</source>
        <translation>Autoriserer...</translation>
    </message>
    <message>
        <source>Getting configuration...</source>
        <translation>Henter konfigurasjon...</translation>
    </message>
    <message>
        <source>Assigning IP address...</source>
        <translation>Tildeler IP-adresse...</translation>
    </message>
    <message>
        <source>This is taking longer than usual</source>
        <translation>Dette tar lengre tid enn vanlig</translation>
    </message>
    <message>
        <source>Cancel connection attempt</source>
        <translation>Avbryt tilkoblingsforsøket</translation>
    </message>
    <message>
        <source>Connection attempt aborted</source>
        <translation>Tilkoblingsforsøket ble avbrutt</translation>
    </message>
    <message>
        <source>The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.</source>
        <translation>Tilkoblingen ble avbrutt automatisk fordi den tok lengre tid enn 50 sekunder. Vi anbefaler at du sender loggene til QARN for analyse.</translation>
    </message>
    <message>
        <source>Send to QARN</source>
        <translation>Send til QARN</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Gå tilbake</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Vis logger</translation>
    </message>
</context>
<context>
    <name>ProtocolSettingsListView</name>
    <message>
        <source>Connect using WireGuard</source>
        <translation>Koble til med WireGuard</translation>
    </message>
    <message>
        <source>Connect using OpenVPN</source>
        <translation>Koble til med OpenVPN</translation>
    </message>
</context>
<context>
    <name>QARNWebSocket</name>
    <message>
        <source>Server error: %1</source>
        <translation>Serverfeil: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% belastning</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 FRAKOBLET</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Vindu</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Lukk</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Intern feil: kan ikke tolke linjen &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Ingen feil</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Ukjent feil</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>dag(er)</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation>Beste server automatisk</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation>Beste server i %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation>Beste inngangsserver automatisk</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation>Beste utgangsserver automatisk</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation>Beste inngangsserver i %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation>Beste utgangsserver i %1</translation>
    </message>
    <message>
        <source>Choose server manually</source>
        <translation>Velg server manuelt</translation>
    </message>
    <message>
        <source>Choose entry server manually</source>
        <translation>Velg inngangsserver manuelt</translation>
    </message>
    <message>
        <source>Choose exit server manually</source>
        <translation>Velg utgangsserver manuelt</translation>
    </message>
</context>
<context>
    <name>QarnEventsListener</name>
    <message>
        <source>Event listener server error: %1</source>
        <translation>Feil i hendelsesmottakerens server: %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Oppdaterer...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation>Nyt personvernet ditt! Du surfer nå trygt på internett.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation>Koblet til QARN igjen etter at WireGuard-nøklene ble generert på nytt.</translation>
    </message>
    <message>
        <source>You’ve disconnected from QARN!</source>
        <translation>Du har koblet fra QARN!</translation>
    </message>
    <message>
        <source>You are no longer protected by QARN. We recommend you connect again.</source>
        <translation>Du er ikke lenger beskyttet av QARN. Vi anbefaler at du kobler til igjen.</translation>
    </message>
    <message>
        <source>You are connected to QARN!</source>
        <translation>Du er tilkoblet QARN!</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktivert!</translation>
    </message>
    <message>
        <source>You’ve lost the connection to QARN. Internet access has been temporarily disabled to prevent exposure.</source>
        <translation>Du har mistet tilkoblingen til QARN. Internettilgangen er midlertidig slått av for at du ikke skal bli eksponert.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Oppdaterer...</translation>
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
        <translation>Sverige</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>For mange nøkkelgenereringer. Vent 20 minutter før du prøver igjen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Du har nådd grensen på %1 WireGuard-nøkler. Fjern nøkler du ikke lenger bruker, og sjekk deretter på nytt. &lt;br&gt;Administrer nøklene dine på </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN-siden for nøkkelbehandling</translation>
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
        <translation>/no/faq/klient/forklaring-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/no/faq/klient/forklaring-forhindre-dns-lekkasjer</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/no/faq/klient/forklaring-koble-til-qarn-nar-klienten-starter</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/no/faq/klient/forklaring-vis-detaljert-melding-ved-tilkobling</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/no/faq/klient/forklaring-minimer-til-systemstatusfeltet</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/no/faq/klient/forklaring-start-minimert</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/no/faq/klient/koble-til-med-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/no/faq/klient/forklaring-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/no/faq/klient/forklaring-start-ved-oppstart</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/no/faq/klient/forklaring-aktiver-varsler</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/no/faq/klient/forklaring-motta-betaoppdateringer</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/no/faq/klient/forklaring-komprimering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/no/faq/klient/forklaring-aktiver-stotte-for-hoy-opplosning</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/no/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/no/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/no/faq/funksjoner/hvordan-deaktiverer-jeg-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/no/faq/klient/forklaring-bruk-sterkeste-kryptering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/no/faq/klient/forklaring-bruk-anbefalt-krypteringspakke</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/no/faq/klient/forklaring-legg-ved-logger-og-diagnosedata</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/no/faq/klient/koble-til-med-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/no/faq/klient/koble-til-med-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/no/faq/klient/mork-modus</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/no/faq/klient/forklaring-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/no/faq/klient/datamaskin-generer-nokler-pa-nytt</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/no/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/no/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/no/transparency</translation>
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
        <translation>&amp;Koble fra</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Koble til</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Vis</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Deaktiver killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Avslutt</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Ingen tillegg</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Offentlig IPv4</translation>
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
        <translation>Forny abonnementet ditt</translation>
    </message>
    <message>
        <source>Your subscription for QARN has expired. You will need to renew your subscription on</source>
        <translation>Abonnementet ditt på QARN har utløpt. Du må fornye abonnementet ditt på</translation>
    </message>
    <message>
        <source>QARNs website</source>
        <translation>QARNs nettsted</translation>
    </message>
    <message>
        <source>in order to connect. Click the button below when you&apos;ve renewed the subscription.</source>
        <translation>for å kunne koble til. Klikk på knappen nedenfor når du har fornyet abonnementet.</translation>
    </message>
    <message>
        <source>I&apos;ve renewed my subscription</source>
        <translation>Jeg har fornyet abonnementet mitt</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation>Søk etter land eller region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation>Søk etter land...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation>Killswitch alltid på</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation>Aktiver killswitch når du er tilkoblet</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generelt</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Deaktiver killswitch</translation>
    </message>
    <message>
        <source>Default QARN DNS</source>
        <translation>Standard-DNS fra QARN</translation>
    </message>
    <message>
        <source>Adblock DNS</source>
        <translation>DNS med reklameblokkering</translation>
    </message>
    <message>
        <source>Custom DNS</source>
        <translation>Egendefinert DNS</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>Generelt</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Tilkobling</translation>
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
        <translation>Siste 60 minutter</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Siste 24 timer</translation>
    </message>
</context>
<context>
    <name>SupportPage</name>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnement: ukjent</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnement: %1 dager</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Ikke noe aktivt abonnement</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Kjøp abonnement</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Kundestøtte</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-post</translation>
    </message>
    <message>
        <source>The email field is required.</source>
        <translation>E-postfeltet må fylles ut.</translation>
    </message>
    <message>
        <source>The email field must be a valid email.</source>
        <translation>E-postfeltet må inneholde en gyldig e-postadresse.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Melding</translation>
    </message>
    <message>
        <source>The message field is required.</source>
        <translation>Meldingsfeltet må fylles ut.</translation>
    </message>
    <message>
        <source>The message field must be at least 5 characters.</source>
        <translation>Meldingen må være på minst 5 tegn.</translation>
    </message>
    <message>
        <source>Attach logs &amp; diagnostic data</source>
        <translation>Legg ved logger og diagnosedata</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Send melding</translation>
    </message>
    <message>
        <source>Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.</source>
        <translation>Feilrapporter kan ikke sendes fra klienten mens QARNs nettsted er nede. Skriv til oss på %1.</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Vis logger</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versjon</translation>
    </message>
</context>
<context>
    <name>TabWidget</name>
    <message>
        <source>Connection</source>
        <translation>Tilkobling</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistikk</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Kundestøtte</translation>
    </message>
</context>
<context>
    <name>UpdatePopup</name>
    <message>
        <source>Do you want to update to %1 version %2 ?</source>
        <translation>Vil du oppdatere til %1 versjon %2?</translation>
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
        <translation>Avbryt</translation>
    </message>
</context>
<context>
    <name>VotingButton</name>
    <message>
        <source>Good</source>
        <translation>Bra</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>Dårlig</translation>
    </message>
</context>
<context>
    <name>VotingPopup</name>
    <message>
        <source>How was your connection?</source>
        <translation>Hvordan var tilkoblingen din?</translation>
    </message>
    <message>
        <source>We&apos;re sorry to hear that!</source>
        <translation>Det var leit å høre!</translation>
    </message>
    <message>
        <source>Your feedback is important to us. How can we improve your experience?</source>
        <translation>Tilbakemeldingen din er viktig for oss. Hvordan kan vi forbedre opplevelsen din?</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Melding</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Send melding</translation>
    </message>
</context>
<context>
    <name>VpnPage</name>
    <message>
        <source>from</source>
        <translation type="vanished">via</translation>
    </message>
    <message>
        <source>via</source>
        <translation>via</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Koble fra</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Koble til på nytt</translation>
    </message>
</context>
<context>
    <name>WireguardSettingsView</name>
    <message>
        <source>minutes</source>
        <translation>minutter</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minutt</translation>
    </message>
    <message>
        <source>days</source>
        <translation>dager</translation>
    </message>
    <message>
        <source>day</source>
        <translation>dag</translation>
    </message>
    <message>
        <source>Regenerate every</source>
        <translation>Generer på nytt hver</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Regenerate key</source>
        <translation>Generer ny nøkkel</translation>
    </message>
    <message>
        <source>WireGuard details</source>
        <translation>WireGuard-detaljer</translation>
    </message>
    <message>
        <source>Public key: </source>
        <translation>Offentlig nøkkel: </translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Ikke registrert</translation>
    </message>
    <message>
        <source>Generated on: </source>
        <translation>Generert: </translation>
    </message>
    <message>
        <source>Next refresh on: </source>
        <translation>Neste fornyelse: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Rydd opp killswitch og DNS-kontroll.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Kjør WebSocket-serveren.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Sjekk på nytt</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation>Fjern nøkler</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Tilkoblingen mislyktes</translation>
    </message>
    <message>
        <source>Either your subscription to QARN has expired or our system believes you have %1 connected devices.</source>
        <translation>Enten har QARN-abonnementet ditt utløpt, eller så mener systemet vårt at du har %1 tilkoblede enheter.</translation>
    </message>
    <message>
        <source>The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.</source>
        <translation>Tilkoblingen til QARN mislyktes. Mappen med loggfiler åpnes når du lukker denne meldingen. Send dem til kundestøtten vår.</translation>
    </message>
    <message>
        <source>Connection broken</source>
        <translation>Tilkoblingen ble brutt</translation>
    </message>
    <message>
        <source>The connection to QARN has been interrupted.</source>
        <translation>Tilkoblingen til QARN er avbrutt.</translation>
    </message>
    <message>
        <source>IPv6 error</source>
        <translation>IPv6-feil</translation>
    </message>
    <message>
        <source>Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN&apos;s website.</source>
        <translation>Kunne ikke tildele deg en IPv6-adresse. Slå på IPv6 på datamaskinen din eller slå av tildelingen på QARNs nettsted.</translation>
    </message>
    <message>
        <source>Read FAQ</source>
        <translation>Les vanlige spørsmål</translation>
    </message>
    <message>
        <source>QARN&apos;s service is having problems. The client works with limited functions.</source>
        <translation>QARNs tjeneste har problemer. Klienten fungerer med begrensede funksjoner.</translation>
    </message>
    <message>
        <source>QARN daemon is not running.</source>
        <translation>QARN-tjenesten kjører ikke.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktivert!</translation>
    </message>
    <message>
        <source>Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.</source>
        <translation>Tilkoblingen din til QARN er tapt. Internettilgangen er slått av for at du ikke skal bli eksponert.</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Deaktiver killswitch</translation>
    </message>
    <message>
        <source>Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.</source>
        <translation>Abonnementet ditt utløper om %1 dager. Vi anbefaler på det sterkeste at du fornyer abonnementet nå, så du fortsatt er beskyttet av QARN.</translation>
    </message>
    <message>
        <source>Your subscription expires soon!</source>
        <translation>Abonnementet ditt utløper snart!</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Senere</translation>
    </message>
    <message>
        <source>Renew on website</source>
        <translation>Forny på nettstedet</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Vellykket!</translation>
    </message>
    <message>
        <source>You have been connected.</source>
        <translation>Du er nå tilkoblet.</translation>
    </message>
    <message>
        <source>Thank you for your message!</source>
        <translation>Takk for meldingen din!</translation>
    </message>
    <message>
        <source>Message wasn&apos;t sent</source>
        <translation>Meldingen ble ikke sendt</translation>
    </message>
    <message>
        <source>We will get back to you shortly! We usually respond to support requests within 24 hours.</source>
        <translation>Vi tar kontakt snart! Vi svarer vanligvis på henvendelser til kundestøtten innen 24 timer.</translation>
    </message>
    <message>
        <source>Check your Internet connection and try again.</source>
        <translation>Sjekk internettilkoblingen din og prøv igjen.</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Supert!</translation>
    </message>
    <message>
        <source>This message closes automatically in seven seconds</source>
        <translation>Denne meldingen lukkes automatisk om sju sekunder</translation>
    </message>
    <message>
        <source>Use OpenVPN temporarily</source>
        <translation>Bruk OpenVPN midlertidig</translation>
    </message>
</context>
</TS>
